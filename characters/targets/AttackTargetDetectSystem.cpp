#include "characters/targets/AttackTargetDetectSystem.h"

#include "characters/health/HealthComps.h"
#include "characters/movement/MovementComps.h"
#include "characters/player/PlayerComps.h"
#include "characters/shared/CharacterComps.h"
#include "characters/shared/CombatComps.h"
#include "characters/targets/TargetHelpers.h"
#include "core/behaviours/RadiusRenderer.h"
#include "core/bridge/EntityObjectComps.h"
#include "core/config/GameConfig.h"
#include "core/physics/PhysicsEventComps.h"
#include "core/spawn/SpawnComps.h"
#include "host/camera/Camera.h"
#include "host/kit/OmbrixGameConfig.h"
#include "host/physics/SphereCollider.h"
#include "host/scene/SceneObject.h"
#include "host/time/Time.h"

#include <algorithm>
#include <limits>

namespace Kestrine {

using Host::Ecs::Entity;
using Host::Ecs::Exc;
using Host::Ecs::Inc;

void AttackTargetDetectSystem::Init(Host::Ecs::Systems& systems) {
    _world = &systems.GetWorld();
    _holders = &systems.GetFilter<Inc<GunHolderComp, FractionComp>>();
    _stays = &systems.GetFilter<Inc<OnTriggerStayEvent>>();
    _listed = &systems.GetFilter<Inc<AttackTargetsComp>>();
    _blocks = &systems.GetFilter<Inc<BlockMovementComp>>();
    _config = &systems.Get<GameConfig>();
    _remote = systems.TryGet<Host::OmbrixGameConfig>();
    _camera = systems.TryGet<Host::Camera>();
    _time = &systems.Get<Host::Time>();
}

bool AttackTargetDetectSystem::OnScreen(Entity e) const {
    if (!_camera) return true; // nothing to be off the screen of
    auto& objects = _world->GetPool<GameObjectComp>();
    if (!objects.Has(e)) return false;
    const Host::SceneObject* object = objects.Get(e).Transform.Get();
    if (!object) return false;
    const Host::Vector3 at = _camera->WorldToViewportPoint(object->GetTransform().Position());
    return at.x >= 0 && at.x <= 1 && at.y >= 0 && at.y <= 1;
}

void AttackTargetDetectSystem::Run(Host::Ecs::Systems&) {
    auto& holders = _world->GetPool<GunHolderComp>();
    auto& targets = _world->GetPool<AttackTargetsComp>();
    auto& battles = _world->GetPool<BattleModeComp>();
    auto& players = _world->GetPool<PlayerComp>();
    auto& sleeps = _world->GetPool<SleepComp>();
    auto& seated = _world->GetPool<InCarComp>();
    _examining.clear();
    for (Entity e : *_holders) {
        GunHolderComp& holder = holders.Get(e);
        const bool isPlayer = players.Has(e);
        const bool onScreen = OnScreen(e);
        bool active = false, bareHanded = false;
        if (!onScreen) {
            if (targets.Has(e)) targets.Get(e).Targets.clear();
        } else {
            active = battles.Has(e);
            if (!active && isPlayer && _config->playerConfig.bareHandsBattleMode) active = bareHanded = true;
        }
        const bool asleep = sleeps.Has(e), inCar = seated.Has(e);
        if (RadiusRenderer* ring = holder.radiusRenderer.Get()) {
            const bool shown = isPlayer && !inCar && !asleep && active && !bareHanded && _config->showAttackRadius;
            if (ring->Object().ActiveSelf() != shown) ring->Object().SetActive(shown);
        }
        if (Host::SphereCollider* sphere = holder.sphereCollider.Get()) {
            const bool enabled = active && !asleep;
            if (sphere->Enabled() != enabled) sphere->SetEnabled(enabled);
        }
        if (active && !asleep && !inCar) {
            if (_examining.size() <= static_cast<size_t>(e)) _examining.resize(static_cast<size_t>(e) + 1, 0);
            _examining[static_cast<size_t>(e)] = 1;
        }
    }

    // One walk over the contacts; each holder sees its own in their order.
    auto& stays = _world->GetPool<OnTriggerStayEvent>();
    for (Entity c : *_stays) {
        const OnTriggerStayEvent& stay = stays.Get(c);
        const MonoEntity* sender = stay.SenderMonoEntity.Get();
        const MonoEntity* other = stay.ColliderMonoEntity.Get();
        if (!sender || !other || !sender->Alive() || !other->Alive()) continue;
        const Entity holder = sender->Entity();
        if (static_cast<size_t>(holder) >= _examining.size() || !_examining[static_cast<size_t>(holder)]) continue;
        Examine(holder, other->Entity());
    }

    BlockMovement();
}

void AttackTargetDetectSystem::Examine(Entity e, Entity candidate) {
    auto& attackables = _world->GetPool<AttackableComp>();
    auto& fractions = _world->GetPool<FractionComp>();
    if (!attackables.Has(candidate) || !fractions.Has(candidate)) return;
    if (_world->GetPool<DeadComp>().Has(candidate) || _world->GetPool<CarFireComp>().Has(candidate)) return;
    const bool isPlayer = _world->GetPool<PlayerComp>().Has(e);
    auto& cars = _world->GetPool<CarComp>();
    const bool ignoreCars = _remote && _remote->ignoreCarAttack == 1;
    if (isPlayer && ignoreCars && cars.Has(candidate)) return;

    const GunHolderComp& holder = _world->GetPool<GunHolderComp>().Get(e);
    bool hostile =
        holder.autoAttackFractions && Contains(*holder.autoAttackFractions, fractions.Get(candidate).fraction);
    auto& forced = _world->GetPool<ForceAttackComp>();
    if (isPlayer) {
        if (!OnScreen(candidate)) {
            Drop(e, candidate, true);
            return;
        }
        auto& objects = _world->GetPool<GameObjectComp>();
        const Host::SceneObject* self = objects.Has(e) ? objects.Get(e).Transform.Get() : nullptr;
        const Host::SceneObject* other = objects.Has(candidate) ? objects.Get(candidate).Transform.Get() : nullptr;
        if (self && other &&
            GroundDistance(self->GetTransform().Position(), other->GetTransform().Position()) >
                HeldGun(holder).attackRadius) {
            auto& follows = _world->GetPool<AgentFollowComp>();
            Entity followed = 0;
            const bool following =
                follows.Has(e) && _world->Unpack(follows.Get(e).FollowEntity, followed) && followed == candidate;
            if (!following) {
                Drop(e, candidate, true);
                if (forced.Has(candidate)) forced.Del(candidate);
                return;
            }
        }
        auto& marks = _world->GetPool<TargetMarkComp>();
        if (marks.Has(candidate) && !attackables.Get(candidate).disableForceAttack) {
            const TargetMarkComp& mark = marks.Get(candidate);
            if (Host::SceneObject* possible = mark.possibleMarkObject.Get();
                possible && mark.hasPossibleMark && !possible->ActiveSelf())
                possible->SetActive(true);
        }
        hostile = hostile || forced.Has(candidate);
    }
    if (!hostile) return;

    if (_world->GetPool<HpBarComp>().Has(candidate) && !_world->GetPool<PlayerComp>().Has(candidate) &&
        !cars.Has(candidate)) {
        auto& updates = _world->GetPool<HpBarUpdateComp>();
        if (updates.Has(candidate))
            updates.Get(candidate).ShowTime = 0;
        else
            updates.Add(candidate);
    }
    auto& lists = _world->GetPool<AttackTargetsComp>();
    AttackTargetsComp& list = lists.Has(e) ? lists.Get(e) : lists.Add(e);
    const Host::Ecs::PackedEntity packed = _world->PackEntity(candidate);
    if (std::find(list.Targets.begin(), list.Targets.end(), packed) == list.Targets.end())
        list.Targets.push_back(packed);
}

void AttackTargetDetectSystem::Drop(Entity e, Entity candidate, bool hideBar) {
    auto& lists = _world->GetPool<AttackTargetsComp>();
    if (lists.Has(e)) RemoveTarget(*_world, lists.Get(e), candidate);
    HideMarks(*_world, candidate, true);
    if (hideBar) HideBar(*_world, candidate);
}

void AttackTargetDetectSystem::BlockMovement() {
    constexpr float kParked = std::numeric_limits<float>::max(); // a follower parked in a car keeps its block
    auto& lists = _world->GetPool<AttackTargetsComp>();
    auto& blocks = _world->GetPool<BlockMovementComp>();
    for (Entity e : *_listed) {
        const AttackTargetsComp& list = lists.Get(e);
        if (list.Targets.empty() || !list.HasTarget) {
            if (blocks.Has(e)) {
                BlockMovementComp& block = blocks.Get(e);
                if (!block.Delete && block.Delay != kParked) {
                    block.Delete = true;
                    block.Delay = 0.25f;
                }
            }
        } else if (!blocks.Has(e)) {
            blocks.Add(e);
        }
    }
    const float dt = _time->DeltaTime();
    for (Entity e : *_blocks) {
        BlockMovementComp& block = blocks.Get(e);
        if (!block.Delete) continue;
        block.Delay -= dt;
        if (block.Delay <= 0) blocks.Del(e);
    }
}

} // namespace Kestrine
