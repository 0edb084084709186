// The explosion push, as a plain function so it can be tested on its own.
//
//   lift   = centre - up * upwardsModifier   (the apparent centre, lowered)
//   d      = |bodyPosition - centre|          (falloff uses the real centre)
//   outside radius (radius > 0 and d > radius): nothing
//   falloff = radius > 0 ? 1 - d / radius : 1
//   dir    = normalize(bodyPosition - lift), or up when the body sits on it
//   F      = dir * explosionForce * falloff
// The world takes as bodyPosition the point of the body's solid colliders
// nearest the centre (its centre of mass when it has none) and applies F
// there with the caller's mode.
#pragma once

#include "host/math/Math.h"

#include <optional>

namespace Host {

std::optional<Vector3> ExplosionForceAt(const Vector3& bodyPosition, float explosionForce, const Vector3& centre,
                                        float radius, float upwardsModifier);

} // namespace Host
