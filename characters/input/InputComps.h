// The player's move input of this frame and the lock that zeroes it.
#pragma once

#include "host/math/Math.h"

namespace Kestrine {

struct InputComp {
    Host::Vector2 Vector{0.0f}; // x right, y forward
    bool HasTouch = false;
};

// While any entity carries it, the player's input is zero.
struct LockMoveInputComp {};

} // namespace Kestrine
