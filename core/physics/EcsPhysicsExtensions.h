// The test every reader of a trigger or collision event makes first: both
// sides' MonoEntity are set, not destroyed and stand for live entities.
#pragma once

#include "core/physics/PhysicsEventComps.h"
#include "host/ecs/Systems.h"

namespace Kestrine {

struct EcsPhysicsExtensions {
    template <class E>
    static bool IsValid(const E& e) {
        return MonoEntityExtensions::IsValid(e.SenderMonoEntity) && MonoEntityExtensions::IsValid(e.ColliderMonoEntity);
    }
    static bool IsValid(const OnTriggerEnterEvent& e) { return IsValid<OnTriggerEnterEvent>(e); }
    static bool IsValid(const OnTriggerStayEvent& e) { return IsValid<OnTriggerStayEvent>(e); }
    static bool IsValid(const OnTriggerExitEvent& e) { return IsValid<OnTriggerExitEvent>(e); }
    static bool IsValid(const OnCollisionEnterEvent& e) { return IsValid<OnCollisionEnterEvent>(e); }
    static bool IsValid(const OnCollisionExitEvent& e) { return IsValid<OnCollisionExitEvent>(e); }

    // Adds the cleaners of trigger enter, stay, exit and collision enter, in
    // that order. The runner places its cleaners itself and does not use it.
    static Host::Ecs::Systems& DelHerePhysics(Host::Ecs::Systems& systems) {
        return systems.DelHere<OnTriggerEnterEvent>()
            .DelHere<OnTriggerStayEvent>()
            .DelHere<OnTriggerExitEvent>()
            .DelHere<OnCollisionEnterEvent>();
    }
};

} // namespace Kestrine
