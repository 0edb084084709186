// Replaces a body's gravity by its own acceleration, and stops pushing once
// the body has been nearly still for a second so that it can fall asleep.
#pragma once

#include "host/math/Math.h"
#include "host/physics/Rigidbody.h"
#include "host/scene/Behaviour.h"

namespace Kestrine {

class CustomGravity : public Host::Behaviour {
public:
    Host::ComponentHandle<Host::Rigidbody> rigidBody;
    Host::Vector3 gravityForce{0.0f, -9.81f, 0.0f}; // an acceleration
    float floatDelay = 0;                           // seconds spent nearly still

    template <class V>
    void Fields(V& v) {
        v("rigidBody", rigidBody);
        v("gravityForce", gravityForce);
    }

    void Awake() override;
    void FixedUpdate() override;
};

} // namespace Kestrine
