/*
 * Forwards a behaviour's requests to its object's scene, which owns the routines and the enabled
 * bookkeeping. Except for SetEnabled and IsActiveAndEnabled, these methods need _object to be set.
 */
#include "host/scene/Behaviour.h"

#include "host/scene/Scene.h"

namespace Host {

Transform& Behaviour::GetTransform() const { return _object->GetTransform(); }
Scene& Behaviour::GetScene() const { return _object->GetScene(); }
Time& Behaviour::GetTime() const { return _object->GetScene().GetTime(); }

ComponentHandle<Behaviour> Behaviour::Handle() const {
    return ComponentHandle<Behaviour>(&_object->GetScene(), _slot, _generation);
}

void Behaviour::SetEnabled(bool enabled) {
    if (_enabled == enabled) return;
    _enabled = enabled;
    // Before the behaviour has an object, only the flag changes.
    if (_object) _object->GetScene().OnEnabledChanged(*this);
}

bool Behaviour::IsActiveAndEnabled() const { return _enabled && _object && _object->ActiveInHierarchy(); }

RoutineHandle Behaviour::StartRoutine(Routine routine, CancellationToken token) {
    // The instance id marks the owner, which is how StopAllRoutines finds these routines again.
    return GetScene().Tasks().Start(std::move(routine), _instanceId, std::move(token));
}

void Behaviour::StopRoutine(RoutineHandle handle) { GetScene().Tasks().Stop(handle); }

void Behaviour::StopAllRoutines() { GetScene().Tasks().StopAll(_instanceId); }

} // namespace Host
