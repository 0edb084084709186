/*
 * Interpolates positions in a straight line: a run places the object by the request's Progress,
 * then either removes the finished request or advances Progress by the frame's share of LerpTime.
 */
#include "core/systems/LerpTransformSystem.h"

#include "core/bridge/EntityObjectComps.h"
#include "core/systems/ObjectRequestComps.h"
#include "host/log/Log.h"
#include "host/scene/SceneObject.h"
#include "host/time/Time.h"
#include <algorithm>

namespace Kestrine {

void LerpTransformSystem::Init(Host::Ecs::Systems& systems) {
    _filter = &systems.GetFilter<Host::Ecs::Inc<LerpTransformComp, GameObjectComp>>();
    _time = systems.TryGet<Host::Time>();
    if (!_time) Host::Log::Warning("LerpTransformSystem: no Host::Time offered; its timers stand still");
}

void LerpTransformSystem::Run(Host::Ecs::Systems& systems) {
    auto& requests = systems.GetPool<LerpTransformComp>();
    auto& objects = systems.GetPool<GameObjectComp>();
    for (Host::Ecs::Entity entity : *_filter) {
        Host::SceneObject* object = objects.Get(entity).GameObject.Get();
        LerpTransformComp& request = requests.Get(entity);
        // Finishes the move at once and keeps the division below from meeting a zero LerpTime.
        if (request.LerpTime <= 0) request.Progress = 1;
        if (object) {
            float t = std::clamp(request.Progress, 0.0f, 1.0f);
            object->GetTransform().SetPosition(request.StartPosition +
                                               (request.EndPosition - request.StartPosition) * t);
        }
        // Tested after placing and before advancing: with LerpTime 0.5 and frames of 0.2, Progress
        // runs 0, 0.4, 0.8, 1.2, and the fourth run clamps to 1, sets the end and removes the
        // request.
        if (request.Progress >= 1) {
            requests.Del(entity);
            continue;
        }
        request.Progress += (_time ? _time->DeltaTime() : 0.0f) / request.LerpTime;
    }
}

} // namespace Kestrine
