// What the two AI drivers (the chase of AiCarComp cars and the scene's
// AiVehicleController) share: the controllers' scaled outputs, the
// straight run-out after a path corner and the escape manoeuvres.
#pragma once

#include "host/math/Math.h"

#include <cstdint>
#include <limits>
#include <optional>

namespace Kestrine {

struct AiDriving {
    // A controller's output over its normaliser, clamped to [-1, 1]; a
    // normaliser of 0 would divide by zero, so its output is taken as it is.
    static float Normalised(float output, float normaliser);
    // The unit vector along `v`, or zero when it is (almost) zero.
    static Host::Vector2 Direction(Host::Vector2 v);
    // The point `maxTurnDistance` along the segment from `from` to `to`, when
    // the segment is longer than that (and the run-out is on at all).
    static std::optional<Host::Vector3> RunOutPoint(const Host::Vector3& from, const Host::Vector3& to,
                                                    float maxTurnDistance);
    // The corner `corner` of a path that turns there from `from` towards
    // `to`, moved `clearance` out of the turn along its bisector (at most a
    // third of the shorter leg): a path hugs the inner edge of each turn, and
    // a car heading for that point runs its body over the kerb. A path
    // going straight on keeps its corner.
    static Host::Vector3 OutOfTurn(const Host::Vector3& from, const Host::Vector3& corner, const Host::Vector3& to,
                                   float clearance);
    // The highest speed (km/h) at which a car may be `distance` metres from
    // a path corner where the path turns by `turnDegrees` and still brake
    // down to the turn's own speed by the corner: 15 km/h for a right angle
    // or more, rising to no limit for a path bending by 20 degrees or less.
    static float CornerApproachSpeed(float turnDegrees, float distance);
    // The stick of escape manoeuvre `strategy` (0..3) made from the stick
    // `stick`: straight back, then the stick mirrored front to back, left to
    // right, and both.
    static Host::Vector2 StuckManoeuvre(uint8_t strategy, Host::Vector2 stick);
};

} // namespace Kestrine
