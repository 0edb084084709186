/*
 * Starts, delays and stops routines on behaviours that act as hosts. Calls given a scene go
 * through Instance, which finds or makes the one shared host, while calls given an object use a
 * host on that object. Both delay helpers run the same DelayedCall body and differ in which
 * behaviour carries it.
 */
#include "core/utils/CoroutineManager.h"

#include "host/scene/Scene.h"
#include "host/scene/SceneObject.h"
#include "host/time/Time.h"

namespace Kestrine {

namespace {

// The action is taken by value so that the suspended routine owns it after the caller has
// returned.
Host::Routine DelayedCall(double seconds, bool realTime, std::function<void()> action) {
    if (realTime)
        co_await Host::RealSeconds{seconds};
    else
        co_await Host::Seconds{seconds};
    if (action) action();
}

} // namespace

CoroutineManager& CoroutineManager::Instance(Host::Scene& scene) {
    CoroutineManager* shared = instance.IsSet() ? instance.Get() : nullptr;
    // One handle serves one scene at a time, so a live host from another scene is replaced here
    // too.
    if (!shared || &shared->GetScene() != &scene) {
        Host::SceneObject& object = scene.CreateObject(ObjectName);
        shared = &object.AddBehaviour<CoroutineManager>();
        instance = object.GetHandle<CoroutineManager>();
    }
    return *shared;
}

Host::RoutineHandle CoroutineManager::Start(Host::Scene& scene, Host::Routine routine) {
    return Instance(scene).StartRoutine(std::move(routine));
}

Host::RoutineHandle CoroutineManager::Delay(Host::Scene& scene, float value, std::function<void()> action) {
    return Start(scene, DelayedCall(value, false, std::move(action)));
}

Host::RoutineHandle CoroutineManager::Start(Host::SceneObject& target, Host::Routine routine) {
    return target.GetOrAddBehaviour<CoroutineManager>().StartRoutine(std::move(routine));
}

void CoroutineManager::OnDestroy() {
    // Forget the shared host with its object, so no handle outlives its scene.
    if (instance.IsSet() && instance.Get() == this) instance = {};
}

void CoroutineManager::KillAll(Host::SceneObject& target) {
    if (auto* host = target.GetBehaviour<CoroutineManager>()) host->StopAllRoutines();
}

void CoroutineManager::Kill(Host::Scene& scene, Host::RoutineHandle handle) { Instance(scene).StopRoutine(handle); }

Host::RoutineHandle RoutineExtensions::CallDelayedWithCoroutine(Host::Behaviour& behaviour, float delay,
                                                                std::function<void()> callback, bool unscaledTime) {
    return behaviour.StartRoutine(DelayedCall(delay, unscaledTime, std::move(callback)));
}

Host::Routine RoutineExtensions::WaitCoroutine(Host::Behaviour& behaviour, float waitTime) {
    Host::Time& time = behaviour.GetTime();
    float counted = 0;
    while (counted < waitTime) {
        // The current frame's time counts before the first wait: with waitTime 0.05 and frames of
        // 0.02 the loop waits three frames. A waitTime of zero or less waits for none.
        counted += time.DeltaTime();
        co_await Host::NextFrame{};
    }
}

} // namespace Kestrine
