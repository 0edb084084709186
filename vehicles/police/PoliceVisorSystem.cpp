/*
 * Tests each police unit's view cone against the player once per frame and records the outcome in
 * two places. The unit's own record gets SeesPlayer and the length of the unbroken sighting, and
 * the player gets a short-lived mark if any unit saw him. Old marks are aged before the new test,
 * so a fresh sighting starts with its full time.
 */
#include "vehicles/police/PoliceVisorSystem.h"

#include "characters/shared/CharacterComps.h"
#include "core/bridge/EntityObjectComps.h"
#include "core/config/GameConfig.h"
#include "core/data/PlayerComp.h"
#include "core/spawn/SpawnComps.h"
#include "core/systems/ObjectRequestComps.h"
#include "host/scene/SceneObject.h"
#include "host/time/Time.h"
#include "vehicles/police/PoliceSeeYouComp.h"
#include "vehicles/wanted/WantedComps.h"

#include <algorithm>
#include <cmath>

namespace Kestrine {

using Host::Ecs::Entity;
using Host::Ecs::Exc;
using Host::Ecs::Inc;

void PoliceVisorSystem::Init(Host::Ecs::Systems& systems) {
    _world = &systems.GetWorld();
    _config = &systems.Get<GameConfig>();
    _time = &systems.Get<Host::Time>();
    _seeYou = &systems.GetFilter<Inc<PoliceSeeYouComp>>();
    _players = &systems.GetFilter<Inc<PlayerComp, GameObjectComp>>();
    // Sleeping and dead units are left out, so their SeesPlayer and SeeTime stay as this system
    // last wrote them.
    _visors = &systems.GetFilter<Inc<PoliceVisorComp, GameObjectComp>, Exc<SleepComp, DeadComp>>();
}

// The angle is measured to either side of forward, so 45 spans 90 degrees in all. For a unit at
// the origin facing (0, 0, 1) and a target at (3, 0, 4), the cosine is 4/5 and the angle about
// 36.9 degrees; the squared distance of 25 passes with a radius of 5 and fails with 4.
bool PoliceVisorSystem::InCone(const Host::Vector3& unit, const Host::Vector3& forward, const Host::Vector3& target,
                               const VisorConfig& cone) {
    const double dx = target.x - unit.x;
    const double dz = target.z - unit.z;
    const double fx = forward.x;
    const double fz = forward.z;
    const double lengths = std::sqrt(dx * dx + dz * dz) * std::sqrt(fx * fx + fz * fz);
    double angle = 0;
    // With no ground-plane direction, as when the target is straight above, the angle stays 0 and
    // the distance decides. The clamp keeps rounding from pushing the cosine past 1, where acos
    // gives NaN.
    if (lengths >= 1e-15) angle = std::acos(std::clamp((dx * fx + dz * fz) / lengths, -1.0, 1.0)) * 57.29578;
    return angle <= cone.angle && Host::SqrMagnitude(target - unit) <= cone.radius * cone.radius;
}

void PoliceVisorSystem::Run(Host::Ecs::Systems&) {
    const float dt = _time->DeltaTime();
    auto& seeYou = _world->GetPool<PoliceSeeYouComp>();
    for (Entity e : *_seeYou) {
        PoliceSeeYouComp& mark = seeYou.Get(e);
        // With frames of 0.016 seconds, a mark of 0.1 survives six frames without a sighting and
        // goes in the seventh.
        mark.Time -= dt;
        if (mark.Time <= 0) seeYou.Del(e);
    }

    auto& objects = _world->GetPool<GameObjectComp>();
    auto& wanted = _world->GetPool<WantedComp>();
    auto& units = _world->GetPool<PoliceUnitComp>();
    auto& humans = _world->GetPool<HumanComp>();
    auto& cars = _world->GetPool<CarComp>();
    const PoliceConfig& police = _config->policeConfig;
    for (Entity player : *_players) {
        const Host::SceneObject* playerObject = objects.Get(player).Transform.Get();
        if (!playerObject) continue;
        const Host::Vector3 at = playerObject->GetTransform().Position();
        const int stars = wanted.Has(player) ? wanted.Get(player).Stars : 0;
        const VisorConfig man = _tables.ManVisor(police, stars);
        const VisorConfig car = _tables.CarVisor(police, stars);
        const VisorConfig none{};
        bool seen = false;
        for (Entity unit : *_visors) {
            const Host::SceneObject* object = objects.Get(unit).GameObject.Get();
            bool sees = false;
            if (object && object->ActiveInHierarchy()) {
                // A human's cone wins over a car's, and a unit that is neither gets a
                // default-constructed one.
                const VisorConfig& cone = humans.Has(unit) ? man : cars.Has(unit) ? car : none;
                const Host::Transform& transform = object->GetTransform();
                sees = InCone(transform.Position(), transform.Forward(), at, cone);
            }
            if (units.Has(unit)) {
                PoliceUnitComp& record = units.Get(unit);
                record.SeesPlayer = sees;
                // One frame without sight resets the time to zero, so separate glimpses do not add
                // up to a detection delay.
                record.SeeTime = sees ? record.SeeTime + dt : 0.0f;
            }
            // There is no early exit once the player is seen, because every remaining unit still
            // needs its own record updated.
            seen = seen || sees;
        }
        if (!seen) continue;
        (seeYou.Has(player) ? seeYou.Get(player) : seeYou.Add(player)).Time = SeenFor;
        _seenTime += dt;
    }
}

} // namespace Kestrine
