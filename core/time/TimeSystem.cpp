#include "core/time/TimeSystem.h"

#include "core/time/TimeComponents.h"
#include "host/log/Log.h"
#include "host/time/Time.h"

#include <algorithm>

namespace Kestrine {

using Host::Ecs::Exc;
using Host::Ecs::Inc;

void TimeSystem::Init(Host::Ecs::Systems& systems) {
    _time = systems.TryGet<Host::Time>();
    if (!_time) {
        Host::Log::Error("TimeSystem: the engine's time is not offered to its group; the time scale will not ease");
        return;
    }
    _defaultFixedDeltaTime = _time->FixedDeltaTime();
    // Looked up once: a filter lookup builds its key, and a frame allocates nothing.
    _requestFilter = &systems.GetFilter<Inc<ChangeTimeSpeedComp>>();
    _controlFilter = &systems.GetFilter<Inc<TimeControlComp>>();
}

void TimeSystem::Run(Host::Ecs::Systems& systems) {
    if (!_time) return;
    auto& world = systems.GetWorld();
    auto& requests = systems.GetPool<ChangeTimeSpeedComp>();
    auto& controls = systems.GetPool<TimeControlComp>();
    auto& requestFilter = *_requestFilter;
    auto& controlFilter = *_controlFilter;

    for (const auto entity : requestFilter) {
        const ChangeTimeSpeedComp request = requests.Get(entity);
        if (controlFilter.GetEntitiesCount() == 0) {
            auto& control = controls.Add(world.NewEntity());
            control.TargetTimeScale = request.TimeScale;
            control.ChangeSpeed = request.ChangeSpeed;
        } else {
            for (const auto controlEntity : controlFilter) {
                auto& control = controls.Get(controlEntity);
                control.TargetTimeScale = request.TimeScale;
                control.ChangeSpeed = request.ChangeSpeed;
            }
        }
        requests.Del(entity);
    }

    for (const auto entity : controlFilter) {
        const TimeControlComp control = controls.Get(entity);
        const float scale = _time->TimeScale();
        const float target = control.TargetTimeScale;
        const float direction = target < scale ? -1.0f : 1.0f;
        // The scaled delta divided by the scale is the real delta; at scale 0
        // that quotient is 0/0, so the real delta is used directly.
        const float realStep = scale > 0 ? _time->DeltaTime() / scale : _time->UnscaledDeltaTime();
        float next = scale + direction * (realStep * control.ChangeSpeed);
        if ((target >= scale && next > target) || (target < scale && next < target)) {
            next = target;
            controls.Del(entity);
        }
        _time->SetTimeScale(next);
        // The host refuses steps below its minimum; a scale of 0 runs no steps anyway.
        _time->SetFixedDeltaTime(std::max(_defaultFixedDeltaTime * next, Host::Time::kMinimumFixedDeltaTime));
    }
}

} // namespace Kestrine
