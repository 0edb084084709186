// What collisions, flipping and fire do to cars and the people they touch
// (CanDestructComp, which the player carries too, is in CharacterComps.h).
#pragma once

#include "host/ecs/Entity.h"
#include "host/scene/ObjectHandle.h"

namespace Host {
class Rigidbody;
}

namespace Kestrine {

// Turn the car into a parked, empty car (EmptyCarSystem).
struct EmptyCarComp {
    template <class V>
    void Fields(V&) {}
};
// The car lies flipped; seconds left until it is destroyed.
struct CarFlipComp {
    float Timer = 0;
};
// A person touching a car without a hard hit. CarEntity is the car's id
// as saved records read it; PackedCarEntity is checked before use.
struct InContactWithCar {
    Host::ComponentHandle<Host::Rigidbody> Rigidbody; // the person's
    int CarEntity = -1;
    Host::ComponentHandle<Host::Rigidbody> CarRigidbody;
    float Time = 0; // seconds of contact
    Host::Ecs::PackedEntity PackedCarEntity;
};

} // namespace Kestrine
