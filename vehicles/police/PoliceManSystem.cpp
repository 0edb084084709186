/*
 * Runs the officers each frame in a fixed order. Run works out whether the player counts as
 * wanted, then Officers updates following and arrests, and Shooting sets the gun targets from the
 * roles drawn there. Noise and permanent investigations come next, and the end of the wanted state
 * is handled last. The methods share state only through components: SeesPlayer and SeeTime are
 * read here as input, while FollowPlayer and Arresting carry an officer's role from frame to
 * frame. Movement is requested by writing speed, target and stop distance into AgentComp.
 */
#include "vehicles/police/PoliceManSystem.h"

#include "characters/movement/MovementComps.h"
#include "characters/shared/CharacterComps.h"
#include "characters/shared/CombatComps.h"
#include "core/bridge/EntityObjectComps.h"
#include "core/config/GameConfig.h"
#include "core/data/InteractionComp.h"
#include "core/data/PlayerComp.h"
#include "core/events/EventBus.h"
#include "core/events/GameEvents.h"
#include "core/spawn/SpawnComps.h"
#include "core/systems/ObjectRequestComps.h"
#include "host/log/Log.h"
#include "host/random/IRandom.h"
#include "host/scene/SceneObject.h"
#include "host/time/Time.h"
#include "vehicles/offsight/OffSightComps.h"
#include "vehicles/police/PoliceComps.h"
#include "vehicles/police/PoliceReport.h"
#include "vehicles/wanted/WantedComps.h"

#include <algorithm>
#include <cmath>
#include <sstream>

namespace Kestrine {

using Host::Ecs::Entity;
using Host::Ecs::Exc;
using Host::Ecs::Inc;

namespace {

constexpr float FollowSpeed = 5;
constexpr float FollowStop = 1.25f;
constexpr float PointStop = 0.3f;
constexpr float PointReached = 0.7f;
constexpr float CreepSpeed = 0.1f;
constexpr float QuarterTurn = 1.5707964f;

// Height is left out, so a slope or a step between the two points cannot keep an officer from
// reaching a point.
float GroundDistance(const Host::Vector3& a, const Host::Vector3& b) { return std::hypot(a.x - b.x, a.z - b.z); }

// Gives null when the entity has no GameObjectComp, and passes on a null from the Transform
// handle, so callers test the result before using it.
const Host::SceneObject* SceneOf(Host::Ecs::World& world, Entity e) {
    auto& objects = world.GetPool<GameObjectComp>();
    return objects.Has(e) ? objects.Get(e).Transform.Get() : nullptr;
}

// Callers use this without asking whether the record exists, so it relies on Del accepting an
// entity that has none.
template <class T>
void Remove(Host::Ecs::World& world, Entity e) {
    world.GetPool<T>().Del(e);
}

template <class T>
T& Ensure(Host::Ecs::World& world, Entity e) {
    auto& pool = world.GetPool<T>();
    return pool.Has(e) ? pool.Get(e) : pool.Add(e);
}

} // namespace

void PoliceManSystem::Init(Host::Ecs::Systems& systems) {
    _systems = &systems;
    _world = &systems.GetWorld();
    _bus = &systems.Get<EventBus>();
    _config = &systems.Get<GameConfig>();
    _time = &systems.Get<Host::Time>();
    _random = &systems.Get<Host::IRandom>();
    // A dead player drops out of this filter, which sends Run into its other branch and makes the
    // officers let go of him.
    _wantedPlayers = &systems.GetFilter<Inc<PlayerComp, WantedComp, GameObjectComp>, Exc<DeadComp>>();
    _players = &systems.GetFilter<Inc<PlayerComp>>();
    _officers = &systems.GetFilter<Inc<HumanComp, PoliceUnitComp, AgentComp>, Exc<SleepComp, DeadComp>>();
    _arrests = &systems.GetFilter<Inc<PoliceArrestComp>, Exc<BustedComp>>();
    _gunUnits = &systems.GetFilter<Inc<PoliceUnitComp, GunHolderComp>>();
    _investigators =
        &systems
             .GetFilter<Inc<PoliceUnitComp, HumanComp, GameObjectComp, InvestigationComp>, Exc<DeadComp, SleepComp>>();
    _noises = &systems.GetFilter<Inc<CrimeNoiseComp>>();
    _newPermanent = &systems.GetFilter<Inc<PoliceUnitComp, HumanComp>, Exc<PermInvestigationComp>>();
    _permanent =
        &systems.GetFilter<Inc<PermInvestigationComp, PoliceUnitComp>, Exc<InvestigationComp, DeadComp, SleepComp>>();
}

void PoliceManSystem::Run(Host::Ecs::Systems&) {
    const float dt = _time->DeltaTime();
    if (_wantedPlayers->GetEntitiesCount() > 0) {
        auto& wanted = _world->GetPool<WantedComp>();
        auto& busted = _world->GetPool<BustedComp>();
        for (Entity player : *_wantedPlayers) {
            const WantedComp& w = wanted.Get(player);
            const bool isWanted = !w.Hide && w.Stars > 0 && !busted.Has(player);
            const Host::SceneObject* object = SceneOf(*_world, player);
            const Host::Vector3 at = object ? object->GetTransform().Position() : Host::Vector3(0.0f);
            Officers(isWanted, player, at, dt);
            Shooting(isWanted);
        }
    } else {
        // Officers still has to run with wanted false: that call releases the followers and lets a
        // running arrest lapse.
        for (Entity player : *_players) {
            const Host::SceneObject* object = SceneOf(*_world, player);
            Officers(false, player, object ? object->GetTransform().Position() : Host::Vector3(0.0f), dt);
            Shooting(false);
        }
    }
    NoiseInvestigation(dt);
    PermanentInvestigation();
    WantedEnd();
}

void PoliceManSystem::Officers(bool wanted, Entity player, const Host::Vector3& at, float dt) {
    const PoliceConfig& police = _config->policeConfig;
    auto& units = _world->GetPool<PoliceUnitComp>();
    auto& agents = _world->GetPool<AgentComp>();
    auto& arrests = _world->GetPool<PoliceArrestComp>();
    // Collected over all officers before any timer is touched, so one arrester in reach is enough
    // to keep the arrest going.
    bool arresterInRange = false;
    for (Entity officer : *_officers) {
        PoliceUnitComp& unit = units.Get(officer);
        AgentComp& agent = agents.Get(officer);
        if (wanted) Remove<UnloadOffSightComp>(*_world, officer);
        // FollowPlayer guards the draw, so the role stays fixed until the spell ends. With an
        // arrestChance of 0.3, a draw of 0.25 makes an arrester and one of 0.31 a shooter.
        if (unit.SeesPlayer && wanted && !unit.FollowPlayer) {
            unit.Arresting = _random->Value() <= police.arrestChance;
            unit.FollowPlayer = true;
            const Host::Ecs::PackedEntity packed = _world->PackEntity(officer);
            // An officer who follows again in a later spell is already listed and is not counted
            // twice.
            if (std::find(_followers.begin(), _followers.end(), packed) == _followers.end())
                _followers.push_back(packed);
        }
        // The target is renewed each frame from the player's position, whether or not the officer
        // still sees him. Losing sight therefore does not end the following; only the end of the
        // wanted state does.
        if (unit.FollowPlayer) {
            if (wanted) {
                agent.speed = FollowSpeed;
                agent.hasTarget = true;
                agent.targetPoint = at;
                agent.stopDistance = FollowStop;
            } else {
                agent.speed = agent.originalSpeed;
                agent.hasTarget = false;
                agent.stopDistance = 0;
                unit.FollowPlayer = false;
                Ensure<AgentStopFollowComp>(*_world, officer);
            }
        }
        // Arresting keeps its value after a spell ends, so the test of wanted is needed to stop a
        // former arrester from starting an arrest.
        if (!unit.Arresting || !wanted) continue;
        const Host::SceneObject* object = SceneOf(*_world, officer);
        if (!object || Host::Distance(object->GetTransform().Position(), at) > police.arrestDistance) continue;
        // Only the first arrester in reach creates the record. Others share it, so two arresters
        // do not make the arrest any faster.
        if (!arrests.Has(player)) {
            PoliceArrestComp& arrest = arrests.Add(player);
            arrest.MaxTime = arrest.Time = police.arrestTime;
        }
        arresterInRange = true;
    }

    // Progress is lost at once, not paused. With an arrestTime of 3 and frames of 0.5 seconds the
    // bust comes on the sixth step, but a frame with time left and no arrester in reach deletes
    // the record, and the next arrest starts again from 3.
    for (Entity e : *_arrests) {
        PoliceArrestComp& arrest = arrests.Get(e);
        arrest.Time -= dt;
        std::ostringstream progress;
        progress << "arrest progress " << arrest.MaxTime - arrest.Time << "/" << arrest.MaxTime;
        Host::Log::Debug(progress.str());
        if (arrest.Time > 0) {
            if (!arresterInRange) arrests.Del(e);
            continue;
        }
        Bust(e);
    }
}

// Expects a player who has a PoliceArrestComp and no BustedComp yet, as the _arrests filter
// ensures. The BustedComp added here makes Run treat him as not wanted from the next frame, so the
// officers stop following and shooting without further calls.
void PoliceManSystem::Bust(Entity player) {
    _world->GetPool<PoliceArrestComp>().Del(player);
    Host::Log::Info("Busted!");
    _world->GetPool<BustedComp>().Add(player);
    // Replacing means a fresh record whether or not there was one.
    Remove<SleepComp>(*_world, player);
    _world->GetPool<SleepComp>().Add(player).Time = BustedSleep;
    _bus->NewEventSingleton<GameOverEvent>().Wasted = false;
    // The fine goes through the items service once the game has one.
    Host::Log::Warning("no items service: the fine is not taken");
    Remove<InteractionComp>(*_world, player);
    InteractionComp& pose = _world->GetPool<InteractionComp>().Add(player);
    pose.Type = InteractionType::Arrest;
    // Without a scene object the pose keeps the default position and rotation of its component.
    if (const Host::SceneObject* object = SceneOf(*_world, player)) {
        pose.Position = object->GetTransform().Position();
        pose.Rotation = object->GetTransform().Rotation();
    }
}

// Runs after Officers, so an officer drawn as an arrester this frame loses the player as a target
// in the same frame. Units whose fraction set is empty as an optional are skipped, and other
// fractions in a set are left alone.
void PoliceManSystem::Shooting(bool wanted) {
    auto& units = _world->GetPool<PoliceUnitComp>();
    auto& holders = _world->GetPool<GunHolderComp>();
    for (Entity e : *_gunUnits) {
        std::optional<FractionSet>& set = holders.Get(e).autoAttackFractions;
        if (!set) continue;
        if (!wanted || units.Get(e).Arresting)
            Erase(*set, Fraction::Player);
        else
            Insert(*set, Fraction::Player);
    }
}

void PoliceManSystem::NoiseInvestigation(float dt) {
    const PoliceConfig& police = _config->policeConfig;
    auto& units = _world->GetPool<PoliceUnitComp>();
    auto& investigations = _world->GetPool<InvestigationComp>();
    auto& agents = _world->GetPool<AgentComp>();
    auto& noises = _world->GetPool<CrimeNoiseComp>();
    // Only the first player can be reported at a noise. If he has no scene object, the officers
    // keep walking but report nobody.
    const Host::SceneObject* first = _players->GetEntitiesCount() > 0 ? SceneOf(*_world, *_players->begin()) : nullptr;
    for (Entity officer : *_investigators) {
        Remove<UnloadOffSightComp>(*_world, officer);
        const PoliceUnitComp& unit = units.Get(officer);
        // Following outranks investigating: both write the same AgentComp, so the investigation is
        // dropped before Walk could overwrite the chase target.
        if (unit.FollowPlayer) {
            investigations.Del(officer);
            Remove<IgnoreWayPointComp>(*_world, officer);
            continue;
        }
        Entity noiseEntity;
        // The noise can vanish within this very loop, when an officer handled earlier reports the
        // player and all noises are deleted. The officer then gets back the UnloadOffSightComp
        // removed above and, if he was still walking, returns to his original speed and asks for a
        // way point.
        if (!_world->Unpack(investigations.Get(officer).NoiseEntity, noiseEntity) || !noises.Has(noiseEntity)) {
            investigations.Del(officer);
            Remove<IgnoreWayPointComp>(*_world, officer);
            Ensure<UnloadOffSightComp>(*_world, officer);
            if (agents.Has(officer) && agents.Get(officer).hasTarget) {
                AgentComp& agent = agents.Get(officer);
                agent.speed = agent.originalSpeed;
                agent.hasTarget = false;
                agent.stopDistance = 0;
                Ensure<NeedsClosestWayPoint>(*_world, officer);
            }
            continue;
        }
        const CrimeNoiseComp& noise = noises.Get(noiseEntity);
        // A glance is not enough: with a playerDetectDelay of 0.5, a SeeTime of 0.4 leaves the
        // officer walking his legs.
        const bool spotted = unit.SeesPlayer && unit.SeeTime >= police.playerDetectDelay;
        if (spotted && first && GroundDistance(first->GetTransform().Position(), noise.Position) <= noise.Radius) {
            investigations.Del(officer);
            Remove<IgnoreWayPointComp>(*_world, officer);
            // This deletes the noise entities, so the noise reference must not be used after the
            // call.
            ReportPlayerAtNoises(*_world, *_noises, police, _tables);
            PutToSleep(*_world, officer, ReportSleep);
            continue;
        }
        if (!agents.Has(officer)) continue;
        const Host::SceneObject* object = SceneOf(*_world, officer);
        Walk(officer, agents.Get(officer), investigations.Get(officer), noise,
             object ? object->GetTransform().Position() : Host::Vector3(0.0f), dt);
    }
}

// A two-state machine, Walk and Stop, driven by one clock. The first call sets the first target
// and activates the investigation; later calls do nothing while the agent has no target, and the
// clock stands still too.
void PoliceManSystem::Walk(Entity officer, AgentComp& agent, InvestigationComp& investigation,
                           const CrimeNoiseComp& noise, const Host::Vector3& at, float dt) {
    const PoliceConfig& police = _config->policeConfig;
    if (!investigation.Activated) {
        // The first point lies in the square of side firstInvestigationRadius
        // around the noise.
        Remove<NeedsClosestWayPoint>(*_world, officer);
        // Subtracting half the side centres the square on the noise: for a side of 10, a draw of
        // 0.25 gives an offset of -2.5, so no offset exceeds 5 on either axis.
        const float side = police.firstInvestigationRadius;
        const float dx = side * _random->Value() - side / 2;
        const float dz = side * _random->Value() - side / 2;
        agent.speed = police.investigationSpeed;
        agent.targetPoint = noise.Position + Host::Vector3(dx, 0, dz);
        agent.hasTarget = true;
        agent.stopDistance = PointStop;
        investigation.Activated = true;
        investigation.State = InvestigationState::Walk;
    } else if (!agent.hasTarget) {
        return;
    }
    investigation.Time += dt;
    if (investigation.State == InvestigationState::Walk) {
        // The time limit ends a leg whose point cannot be reached, which would otherwise hold the
        // officer in Walk.
        if (GroundDistance(at, agent.targetPoint) <= PointReached ||
            investigation.Time > police.investigationWalkTimeLimit) {
            investigation.Time = 0;
            investigation.State = InvestigationState::Stop;
            // The next point is already the target during the stop and the officer creeps towards
            // it, so the following leg only needs its speed raised. It is measured from the old
            // target, not from where he stands, so a leg cut short does not shift the pattern.
            agent.speed = CreepSpeed;
            agent.targetPoint = NextPoint(agent.targetPoint, noise.Position);
        }
    } else if (investigation.State == InvestigationState::Stop) {
        // Time runs on into the next leg: its limit counts from the stop's start.
        if (investigation.Time > police.investigationStopTime) {
            // With a stop time of 3 and a walk limit of 10, a leg that never arrives is cut about
            // 7 seconds after this change.
            investigation.State = InvestigationState::Walk;
            agent.speed = police.investigationSpeed;
        }
    }
}

// Draws one of four axis directions and accepts the first whose end lies inside the radius.
// MaxPointDraws bounds the loop, since near the edge, or with a long step, every draw may fail.
Host::Vector3 PoliceManSystem::NextPoint(const Host::Vector3& from, const Host::Vector3& noise) {
    const PoliceConfig& police = _config->policeConfig;
    for (int draw = 0; draw < MaxPointDraws; ++draw) {
        // The cap covers a draw of exactly 1, which would give 4. Rounding the cosine and sine
        // then yields clean axis steps: direction 1 becomes (0, 0, 1) without a tiny x left over.
        const int direction = std::min(3, static_cast<int>(4 * _random->Value()));
        const float angle = static_cast<float>(direction) * QuarterTurn;
        const Host::Vector3 candidate =
            from + police.investigationWalkDistance *
                       Host::Vector3(std::round(std::cos(angle)), 0, std::round(std::sin(angle)));
        if (GroundDistance(candidate, noise) < police.investigationRadius) return candidate;
    }
    // No direction stays inside the radius (a radius of 0, the default, never
    // does): walk back to the noise.
    return Host::Vector3(noise.x, from.y, noise.z);
}

// Works without any noise: new officers are marked first, even when there is no player, and a
// player who already has stars is not reported again.
void PoliceManSystem::PermanentInvestigation() {
    const PoliceConfig& police = _config->policeConfig;
    if (!police.permanentInvestigation) return;
    auto& marks = _world->GetPool<PermInvestigationComp>();
    for (Entity officer : *_newPermanent) marks.Add(officer);
    if (_players->GetEntitiesCount() == 0) return;
    const Entity player = *_players->begin();
    auto& wanted = _world->GetPool<WantedComp>();
    if (wanted.Has(player) && wanted.Get(player).Stars > 0) return;
    auto& units = _world->GetPool<PoliceUnitComp>();
    for (Entity officer : *_permanent) {
        const PoliceUnitComp& unit = units.Get(officer);
        if (!unit.SeesPlayer || unit.SeeTime < police.playerDetectDelay) continue;
        // There are no noises to add up, so the request carries the full cap. The return allows
        // one report per frame, however many officers see the player.
        _world->GetPool<AddWantedScoreComp>().Add(_world->NewEntity()).Score = InvestigationScoreCap(police, _tables);
        PutToSleep(*_world, officer, ReportSleep);
        return;
    }
}

// Stays last in Run because the steps before it remove UnloadOffSightComp from officers who chase
// or investigate, and would undo the mark set here.
void PoliceManSystem::WantedEnd() {
    if (!_bus->HasEventSingleton<WantedEndEvent>()) return;
    for (Entity officer : *_officers) Ensure<UnloadOffSightComp>(*_world, officer);
}

} // namespace Kestrine
