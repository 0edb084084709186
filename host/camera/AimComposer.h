// The aim of a virtual camera: turns it to look at its LookAt target (or its
// Follow target), damping yaw and pitch separately (seconds).
#pragma once

#include "host/math/Math.h"
#include "host/scene/Behaviour.h"

namespace Host {

class VirtualCamera;

class AimComposer : public Behaviour {
public:
    Vector3 trackedObjectOffset{0.0f};
    float horizontalDamping = 0.5f;
    float verticalDamping = 0.5f;

    template <class V>
    void Fields(V& v) {
        v("trackedObjectOffset", trackedObjectOffset);
        v("horizontalDamping", horizontalDamping);
        v("verticalDamping", verticalDamping);
    }

    void UpdateAim(VirtualCamera& camera, float deltaTime);
};

} // namespace Host
