/*
 * Finds which district box holds a tracked entity and writes the answer into its InDistrictComp.
 * Run counts down each entity's own timer and, when it runs out, tests the position against the
 * districts' boxes until one matches. For a player a new district is also logged and raised on the
 * bus; nothing is written into that event, so a listener has to read the district from the
 * component.
 */
#include "vehicles/districts/DistrictSystem.h"

#include "core/bridge/EntityObjectComps.h"
#include "core/data/PlayerComp.h"
#include "core/events/EventBus.h"
#include "core/events/GameEvents.h"
#include "host/log/Log.h"
#include "host/scene/Fields.h"
#include "host/scene/SceneObject.h"
#include "host/time/Time.h"
#include "vehicles/districts/DistrictComps.h"

#include <cmath>
#include <string>

namespace Kestrine {

using Host::Ecs::Entity;
using Host::Ecs::Inc;

namespace {

bool Contains(const DistrictBox& box, const Host::Vector3& origin, const Host::Vector3& point) {
    // Tested per axis, faces included: origin x 100, centre 5 and extent 10 cover x from 95 to
    // 115.
    const Host::Vector3 d = point - (box.center + origin);
    return std::abs(d.x) <= box.extents.x && std::abs(d.y) <= box.extents.y && std::abs(d.z) <= box.extents.z;
}

} // namespace

void DistrictSystem::Init(Host::Ecs::Systems& systems) {
    _world = &systems.GetWorld();
    _bus = &systems.Get<EventBus>();
    _time = &systems.Get<Host::Time>();
    _tracked = &systems.GetFilter<Inc<InDistrictComp, GameObjectComp>>();
    _districts = &systems.GetFilter<Inc<DistrictComp, GameObjectComp>>();
}

void DistrictSystem::Run(Host::Ecs::Systems&) {
    auto& tracked = _world->GetPool<InDistrictComp>();
    auto& districts = _world->GetPool<DistrictComp>();
    auto& objects = _world->GetPool<GameObjectComp>();
    auto& players = _world->GetPool<PlayerComp>();
    const float dt = _time->DeltaTime();
    for (Entity e : *_tracked) {
        InDistrictComp& in = tracked.Get(e);
        in.updateDelay -= dt;
        if (in.updateDelay > 0) continue;
        // Restarted before the object check, so an entity without an object also waits a full
        // interval. An interval of 0 checks every run.
        in.updateDelay = in.updateInterval;
        const Host::SceneObject* object = objects.Get(e).Transform.Get();
        if (!object) continue;
        const Host::Vector3 at = object->GetTransform().Position();
        bool found = false;
        for (Entity d : *_districts) {
            const Host::SceneObject* area = objects.Get(d).Transform.Get();
            if (!area) continue;
            const DistrictComp& district = districts.Get(d);
            const Host::Vector3 origin = area->GetTransform().Position();
            for (const DistrictBox& box : district.aabb) {
                if (!Contains(box, origin, at)) continue;
                // Must be compared before in.district is overwritten below. A first find that
                // leaves Undefined counts as a change too.
                if (players.Has(e) && district.district != in.district) {
                    const char* name = Host::EnumToName(district.district);
                    Host::Log::Info(std::string("player changed district to ") + (name ? name : "Undefined"));
                    _bus->NewEventSingleton<PlayerDistrictChangedEvent>();
                }
                in.district = district.district;
                found = true;
                break;
            }
            // The first match wins where boxes overlap; with no match the entity keeps its last
            // district.
            if (found) break;
        }
    }
}

} // namespace Kestrine
