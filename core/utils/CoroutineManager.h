// Runs routines for code that owns no scene object: a shared host on an
// object named "CoroutineManager", made on first use and made anew when that
// object is gone. Also the routine helpers that behaviours use.
#pragma once

#include "host/scene/Behaviour.h"
#include "host/tasks/Routine.h"

#include <functional>

namespace Host {
class Scene;
class SceneObject;
} // namespace Host

namespace Kestrine {

class CoroutineManager : public Host::Behaviour {
public:
    CoroutineManager() = default;
    CoroutineManager(const CoroutineManager& other) = default;

    static constexpr const char* ObjectName = "CoroutineManager";

    // The shared host in the scene.
    static CoroutineManager& Instance(Host::Scene& scene);

    static Host::RoutineHandle Start(Host::Scene& scene, Host::Routine routine);
    // Waits value seconds of game time, then calls action if there is one.
    static Host::RoutineHandle Delay(Host::Scene& scene, float value, std::function<void()> action);
    // On the target's own host (added when missing), so the routine ends with the target.
    static Host::RoutineHandle Start(Host::SceneObject& target, Host::Routine routine);
    static void KillAll(Host::SceneObject& target);
    static void Kill(Host::Scene& scene, Host::RoutineHandle handle);

    void OnDestroy() override;

private:
    static inline Host::ComponentHandle<CoroutineManager> instance;
};

struct RoutineExtensions {
    // Waits delay seconds (real time when unscaledTime, else game time) on the
    // behaviour, then calls callback if there is one.
    static Host::RoutineHandle CallDelayedWithCoroutine(Host::Behaviour& behaviour, float delay,
                                                        std::function<void()> callback, bool unscaledTime);
    // Counts the frames' game time until waitTime is reached (not started).
    static Host::Routine WaitCoroutine(Host::Behaviour& behaviour, float waitTime);
};

} // namespace Kestrine
