// Makes the camera shake: GenerateImpulse hands a decaying shake to every
// camera brain of the scene.
#pragma once

#include "host/math/Math.h"
#include "host/scene/Behaviour.h"

namespace Host {

class ImpulseSource : public Behaviour {
public:
    Vector3 defaultVelocity{0.0f, -0.5f, 0.0f};
    float duration = 0.3f;

    template <class V>
    void Fields(V& v) {
        v("defaultVelocity", defaultVelocity);
        v("duration", duration);
    }

    void GenerateImpulse() { GenerateImpulse(defaultVelocity); }
    void GenerateImpulse(const Vector3& velocity);
    void GenerateImpulse(float force) { GenerateImpulse(defaultVelocity * force); }
};

} // namespace Host
