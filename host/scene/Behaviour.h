// A behaviour: a component added to a scene object by type, with lifecycle
// callbacks. The scene calls them in this order:
//
//   Awake      once, when the object is first active in the hierarchy (at
//              once if it already is; an object made inactive waits), even
//              when the behaviour itself is disabled
//   OnEnable   each time it becomes enabled and its object active in the
//              hierarchy (right after Awake the first time)
//   Start      once, before its first FixedUpdate/Update/LateUpdate, on the
//              first frame stage that finds it enabled and active
//   FixedUpdate per physics step, Update per frame, LateUpdate after all
//              Updates and the routines step; only while enabled and active
//   OnDisable  each time it stops being enabled-and-active, and before
//              OnDestroy when destroyed while enabled-and-active
//   OnDestroy  once, at the end of the frame it was destroyed in (with its
//              object or alone), only if Awake ran
//
// Physics, rendering and animation call the other hooks on the behaviours
// of the object concerned. Trigger and collision hooks reach a behaviour
// whether or not it is enabled (enabling it from there works); the others
// only reach enabled ones.
//
// An exception escaping a callback is logged with the behaviour's type and
// the callback, and the frame goes on (the scene can be set to rethrow).
//
// Copies (Instantiate) use the derived type's copy constructor; the base
// copy keeps only the enabled flag, never the identity.
#pragma once

#include "host/scene/BehaviourType.h"
#include "host/scene/ObjectHandle.h"
#include "host/tasks/CancellationToken.h"
#include "host/tasks/Routine.h"

#include <any>
#include <cstdint>
#include <string_view>

namespace Host {

class Scene;
class SceneObject;
class Transform;
class Time;
class TaskScheduler;

// Physics types (host/physics/PhysicsTypes.h); only passed through here.
using ColliderId = int32_t;
struct Collision;

class Behaviour {
public:
    virtual ~Behaviour() = default;

    SceneObject& Object() const { return *_object; }
    Transform& GetTransform() const;
    Scene& GetScene() const;
    Time& GetTime() const;

    int32_t InstanceId() const { return _instanceId; }
    ComponentHandle<Behaviour> Handle() const;
    const BehaviourType& Type() const { return *_type; }

    bool Enabled() const { return _enabled; }
    void SetEnabled(bool enabled);
    bool IsActiveAndEnabled() const;
    bool IsAwake() const { return _awake; }
    bool IsStarted() const { return _started; }
    // Destroy was asked; it still works until the end of the frame.
    bool IsPendingDestroy() const { return _pendingDestroy; }

    // Routines owned by this behaviour: paused while its object is inactive
    // in the hierarchy, ended when it is destroyed (disabling the behaviour
    // alone does not pause them).
    RoutineHandle StartRoutine(Routine routine, CancellationToken token = {});
    void StopRoutine(RoutineHandle handle);
    void StopAllRoutines();
    // Cancelled when this behaviour is destroyed.
    CancellationToken DestroyCancellationToken() const { return _destroySource.Token(); }

    // Lifecycle.
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void FixedUpdate() {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}

    // Physics (the physics host calls these on the collider's object).
    virtual void OnTriggerEnter(ColliderId other) {}
    virtual void OnTriggerStay(ColliderId other) {}
    virtual void OnTriggerExit(ColliderId other) {}
    virtual void OnCollisionEnter(const Collision& collision) {}
    virtual void OnCollisionExit(const Collision& collision) {}
    virtual void OnParticleCollision(ObjectHandle other) {}

    // Rendering: visibility of the object's renderers to any camera.
    virtual void OnBecameVisible() {}
    virtual void OnBecameInvisible() {}

    // Animation: root motion of the object's animator.
    virtual void OnAnimatorMove() {}

    // Application.
    virtual void OnApplicationPause(bool paused) {}
    virtual void OnApplicationFocus(bool focused) {}
    virtual void OnApplicationQuit() {}

    // Named messages (animation events, designer callback lists): return
    // true when the message was handled. SceneObject::SendMessage reaches
    // the enabled behaviours of one object.
    virtual bool OnMessage(std::string_view name, const std::any& argument) { return false; }

protected:
    Behaviour() = default;
    Behaviour(const Behaviour& other) : _enabled(other._enabled) {}

public:
    Behaviour& operator=(const Behaviour&) = delete;

private:
    friend class Scene;
    friend class SceneObject;

    SceneObject* _object = nullptr;
    const BehaviourType* _type = nullptr;
    int32_t _instanceId = 0;
    uint32_t _slot = 0;
    uint32_t _generation = 0;
    uint64_t _sequence = 0; // creation order
    bool _enabled = true;
    bool _awake = false;
    bool _started = false;
    bool _enabledCalled = false; // OnEnable ran without a matching OnDisable
    bool _pendingDestroy = false;
    bool _startQueued = false;
    CancellationSource _destroySource;
};

} // namespace Host
