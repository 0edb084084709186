// One axle of a car: its two wheel colliders (each one's first child is the
// visible wheel) and whether it is driven and steers.
#pragma once

#include "host/physics/WheelCollider.h"
#include "host/scene/ObjectHandle.h"

namespace Kestrine {

struct AxleInfo {
    Host::ComponentHandle<Host::WheelCollider> leftWheel;
    Host::ComponentHandle<Host::WheelCollider> rightWheel;
    float inAirDampingRate = 0; // a driven wheel's damping rate off the ground
    bool motor = false;
    bool steering = false;

    template <class V>
    void Fields(V& v) {
        v("leftWheel", leftWheel);
        v("rightWheel", rightWheel);
        v("inAirDampingRate", inAirDampingRate);
        v("motor", motor);
        v("steering", steering);
    }
};

} // namespace Kestrine
