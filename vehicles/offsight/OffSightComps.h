// Unloading of cars and people nobody needs any more, and the marks that
// drive it.
#pragma once

namespace Kestrine {

// Request: unload this car (reset and back to the traffic pool) or person
// (destroyed); served by UnloadSystem.
struct UnloadComp {};
// Unload this entity once it is out of the camera's view.
struct UnloadOffSightComp {};
// On the off-sight trigger: a dropped car that leaves it is unloaded.
struct OffSightTriggerComp {
    template <class V>
    void Fields(V&) {}
};
// The object is active only near the player.
struct DisableByDistanceComp {
    template <class V>
    void Fields(V&) {}
};

} // namespace Kestrine
