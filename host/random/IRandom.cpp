#include "host/random/IRandom.h"

#include <cmath>

namespace Host {

Vector3 IRandom::InsideUnitSphere() {
    // A direction uniform on the sphere (z uniform, the angle uniform), then a
    // radius whose cube is uniform: no rejection, so the draw count is fixed.
    const float z = Signed();
    const float angle = Value() * 6.2831853f;
    const float radius = std::cbrt(Value());
    const float ring = std::sqrt(std::max(0.0f, 1.0f - z * z));
    return Vector3(ring * std::cos(angle), ring * std::sin(angle), z) * radius;
}

} // namespace Host
