// The two random parts of an attack: the damage dealt and the spread of a
// shot's direction.
#pragma once

#include "host/math/Curve.h"
#include "host/math/Math.h"
#include "host/random/IRandom.h"

namespace Kestrine {

// A whole number in [min, max], weighted by the curve sampled evenly over
// [-0.7, 0.7]; max when max < min. One draw.
int RollDamage(int min, int max, const Host::Curve& distribution, Host::IRandom& random);

// The forward direction turned by a random yaw (about world up) and pitch
// (about world x) within `spread` degrees; a larger accuracy pushes shots
// towards the edge of the spread. Four draws.
Host::Vector3 SpreadDirection(const Host::Vector3& forward, float accuracy, Host::Vector2 spread,
                              Host::IRandom& random);

} // namespace Kestrine
