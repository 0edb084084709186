// Keeps a ring on the road under its parent: the ground height is found by
// a ray down at every physics step, and the ring placed after the frame's
// updates, 0.1 above it.
#pragma once

#include "host/math/Math.h"
#include "host/scene/Behaviour.h"

#include <cstdint>

namespace Kestrine {

class AttackCirclePosition : public Host::Behaviour {
public:
    static constexpr float kLift = 0.1f;

    template <class V>
    void Fields(V&) {}

    void Awake() override;
    void FixedUpdate() override;
    void LateUpdate() override;

private:
    uint32_t _roadMask = 0;
    Host::Vector3 _ground{0.0f};
    Host::Vector3 _castFrom{0.0f}; // the parent's place at the last hit
    bool _found = false;
};

} // namespace Kestrine
