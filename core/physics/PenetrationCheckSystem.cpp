/*
 * Subtracts the frame's delta time from the timer in each baked body record, without a floor at
 * zero.
 */
#include "core/physics/PenetrationCheckSystem.h"

#include "core/physics/PenetrationComponents.h"
#include "host/log/Log.h"
#include "host/time/Time.h"

namespace Kestrine {

void PenetrationCheckSystem::Init(Host::Ecs::Systems& systems) {
    _filter = &systems.GetFilter<Host::Ecs::Inc<PenetrationRigidbodyModificatorComp>>();
    _time = systems.TryGet<Host::Time>();
    if (!_time)
        Host::Log::Warning("PenetrationCheckSystem: no Host::Time offered; penetration timers will not run down");
}

void PenetrationCheckSystem::Run(Host::Ecs::Systems& systems) {
    if (!_time) return;
    auto& records = systems.GetPool<PenetrationRigidbodyModificatorComp>();
    float dt = _time->DeltaTime();
    // The hook sets 1 and tests for above 0, so with frames of 0.25 the softening ends after four
    // of them unless a contact renews it.
    for (Host::Ecs::Entity entity : *_filter) records.Get(entity).penetrationTimer -= dt;
}

} // namespace Kestrine
