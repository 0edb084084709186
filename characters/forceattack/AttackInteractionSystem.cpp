/*
 * Picks the NPC nearest to the player, runs a countdown on it while the player stays close, and
 * turns a finished countdown into ForceAttackComp. The state lives in components: the active mark,
 * AttackInteractionProgressComp for the countdown, and TempWeaponHolderComp for a lent melee
 * weapon. Run first clears the dead, then ages lent weapons and countdowns, and lastly lets Player
 * update marks and countdowns, so a countdown started in one frame first loses time in the next.
 */
#include "characters/forceattack/AttackInteractionSystem.h"

#include "characters/forceattack/AttackInteractionComps.h"
#include "characters/input/InputComps.h"
#include "characters/shared/CharacterComps.h"
#include "characters/shared/CombatComps.h"
#include "core/bridge/EntityObjectComps.h"
#include "core/config/GameConfig.h"
#include "core/data/InteractionComp.h"
#include "core/data/PlayerComp.h"
#include "host/content/Resources.h"
#include "host/scene/SceneObject.h"
#include "host/time/Time.h"

#include <limits>

namespace Kestrine {

using Host::Ecs::Entity;
using Host::Ecs::Exc;
using Host::Ecs::Inc;

namespace {

// Height is left out, so an NPC up a step counts as level with the player.
float GroundDistanceSqr(const Host::Vector3& a, const Host::Vector3& b) {
    const float dx = a.x - b.x, dz = a.z - b.z;
    return dx * dx + dz * dz;
}

bool Ranged(const GunConfig& gun) { return gun.rangeWeapon; }

} // namespace

void AttackInteractionSystem::Init(Host::Ecs::Systems& systems) {
    _world = &systems.GetWorld();
    _deadTargets = &systems.GetFilter<Inc<DeadComp, ActiveAttackInteractionTargetComp>>();
    _tempHolders = &systems.GetFilter<Inc<TempWeaponHolderComp, GunHolderComp>, Exc<AttackTargetsComp>>();
    _countdowns = &systems.GetFilter<Inc<AttackInteractionProgressComp>, Exc<ForceAttackComp>>();
    _players = &systems.GetFilter<Inc<PlayerComp, GameObjectComp, GunHolderComp, InputComp>, Exc<SelectGunComp>>();
    _candidates = &systems.GetFilter<Inc<AttackInteractionComp, GameObjectComp>,
                                     Exc<PlayerComp, ForceAttackComp, ActiveAttackInteractionTargetComp, DeadComp>>();
    _active = &systems.GetFilter<Inc<ActiveAttackInteractionTargetComp>>();
    _running = &systems.GetFilter<Inc<AttackInteractionProgressComp>>();
    _interactables = &systems.GetFilter<Inc<AttackInteractionComp, GameObjectComp>, Exc<PlayerComp, DeadComp>>();
    _idleActive = &systems.GetFilter<Inc<ActiveAttackInteractionTargetComp>,
                                     Exc<PlayerComp, ForceAttackComp, AttackInteractionProgressComp, DeadComp>>();
    _time = &systems.Get<Host::Time>();
    _config = &systems.Get<GameConfig>();
    _resources = systems.TryGet<Host::Resources>();
}

void AttackInteractionSystem::Run(Host::Ecs::Systems&) {
    auto& active = _world->GetPool<ActiveAttackInteractionTargetComp>();
    auto& progress = _world->GetPool<AttackInteractionProgressComp>();
    for (Entity e : *_deadTargets) {
        // Done before the countdowns, so an NPC that died with one running cannot complete it in
        // this run.
        active.Del(e);
        progress.Del(e);
    }

    const float dt = _time->DeltaTime();
    auto& temps = _world->GetPool<TempWeaponHolderComp>();
    auto& holders = _world->GetPool<GunHolderComp>();
    auto& selects = _world->GetPool<SelectGunComp>();
    for (Entity e : *_tempHolders) {
        TempWeaponHolderComp& temp = temps.Get(e);
        // The filter leaves out holders with AttackTargetsComp, so the time stands still while
        // there are targets.
        temp.Timer -= dt;
        if (temp.Timer > 0) continue;
        // Put away only what the interaction drew.
        if (holders.Get(e).gunConfigPath.path == temp.GunConfig.path && !selects.Has(e))
            selects.Add(e).GunConfig = _config->playerConfig.emptyWeaponConfig;
        // Removed even if nothing was put away: a player who switched weapons keeps the new one
        // and the loan just ends.
        temps.Del(e);
    }

    for (Entity e : *_countdowns) {
        AttackInteractionProgressComp& countdown = progress.Get(e);
        countdown.Timer -= dt;
        if (countdown.Timer <= 0) Complete(e);
    }

    for (Entity player : *_players) Player(player);
}

// In the melee mode this first arms an empty-handed player, then forces the attack. The progress
// component stays, but ForceAttackComp takes e out of the _countdowns filter, so it does not
// complete again in the next frame.
void AttackInteractionSystem::Complete(Entity e) {
    ++_completed;
    if (_config->playerConfig.npcAttackInteractionMode == EAttackInteractionMode::SelectMeleeWeaponIfHands) {
        auto& holders = _world->GetPool<GunHolderComp>();
        auto& temps = _world->GetPool<TempWeaponHolderComp>();
        const auto& melee = _config->playerConfig.defaulMeleeWeaponConfig;
        for (Entity player : *_players) {
            const GunHolderComp& holder = holders.Get(player);
            if (holder.gunConfig && holder.gunConfig->category != GunCategory::None) continue;
            // Add needs no check, because _players holds no one with a SelectGunComp. The new one
            // also keeps Player from running for them in this frame.
            _world->GetPool<SelectGunComp>().Add(player).GunConfig = melee;
            if (!temps.Has(player)) {
                TempWeaponHolderComp& temp = temps.Add(player);
                temp.GunConfig = melee;
                temp.Timer = kTempWeaponTime;
            }
        }
    }
    auto& forced = _world->GetPool<ForceAttackComp>();
    if (!forced.Has(e)) forced.Add(e);
}

float AttackInteractionSystem::SearchRadius(Entity player) {
    const GunHolderComp& holder = _world->GetPool<GunHolderComp>().Get(player);
    if (holder.gunConfig && Ranged(*holder.gunConfig)) return holder.gunConfig->attackRadius;
    // Loaded once: the frame does not look the default gun up again.
    const auto& fallback = _config->playerConfig.defaultGunConfig;
    if (!_defaultGun && !_defaultGunTried && _resources && fallback.IsSet())
        _defaultGun = _resources->LoadConfig<GunConfig>(fallback.path);
    // Set even when nothing was loaded, so a failed load is not tried again each frame.
    _defaultGunTried = true;
    return _defaultGun ? _defaultGun->attackRadius : 0;
}

void AttackInteractionSystem::Player(Entity player) {
    const GunHolderComp& holder = _world->GetPool<GunHolderComp>().Get(player);
    const bool armed = holder.gunConfig && holder.gunConfig->category != GunCategory::None;
    const bool eligible =
        (armed || _config->playerConfig.npcAttackInteractionMode == EAttackInteractionMode::SelectMeleeWeaponIfHands) &&
        !_world->GetPool<InCarComp>().Has(player) && !_world->GetPool<InteractionComp>().Has(player);

    auto& active = _world->GetPool<ActiveAttackInteractionTargetComp>();
    auto& progress = _world->GetPool<AttackInteractionProgressComp>();
    if (eligible) {
        // Every candidate is marked for now; the _idleActive loop below takes the mark from all
        // but the nearest, apart from those counting down or forced.
        for (Entity e : *_candidates) active.Add(e);
    } else {
        for (Entity e : *_active) {
            active.Del(e);
            progress.Del(e);
        }
    }

    auto& objects = _world->GetPool<GameObjectComp>();
    auto& interactions = _world->GetPool<AttackInteractionComp>();
    const Host::SceneObject* self = objects.Get(player).Transform.Get();
    if (!self) return;
    const Host::Vector3 at = self->GetTransform().Position();
    auto groundDistanceSqr = [&](Entity e) {
        const Host::SceneObject* object = objects.Has(e) ? objects.Get(e).Transform.Get() : nullptr;
        return object ? GroundDistanceSqr(object->GetTransform().Position(), at) : std::numeric_limits<float>::max();
    };
    for (Entity e : *_running) {
        const float radius = interactions.Has(e) ? interactions.Get(e).Radius : 0;
        // The stick is not asked about here: standing still inside the radius lets the countdown
        // go on.
        if (!eligible || groundDistanceSqr(e) > radius * radius) progress.Del(e);
    }

    const float r = SearchRadius(player);
    Entity nearest = 0;
    bool found = false;
    float best = r * r;
    for (Entity e : *_interactables) {
        const float d = groundDistanceSqr(e);
        // Squares are compared: with a radius of 10, best starts at 100, an NPC 6 away lowers it
        // to 36, and one 8 away, at 64, is passed over.
        if (d < best) {
            best = d;
            nearest = e;
            found = true;
        }
    }
    // Runs before the return below, so old marks also go when nobody is in range.
    for (Entity e : *_idleActive)
        if (!found || e != nearest) active.Del(e);
    if (!found || !eligible) return;
    const float own = interactions.Get(nearest).Radius;
    const Host::Vector2 stick = _world->GetPool<InputComp>().Get(player).Vector;
    // A start needs movement: with Radius 3, an NPC 2.5 away passes as 6.25 against 9, but the
    // countdown waits until the stick leaves zero. One already running is not reset.
    if (best <= own * own && (stick.x != 0 || stick.y != 0) && !progress.Has(nearest))
        progress.Add(nearest).Timer = interactions.Get(nearest).Time;
}

} // namespace Kestrine
