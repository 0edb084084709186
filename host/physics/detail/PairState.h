// Private to host/physics: one touching pair of colliders as a step left it,
// kept to tell the next step's enters, stays and exits.
#pragma once

#include "host/physics/PhysicsTypes.h"

#include <map>
#include <utility>
#include <vector>

namespace Host {

struct PairState {
    bool trigger = false;
    ColliderId lo = kNoId, hi = kNoId;
    std::vector<ContactPoint> contactsLo; // normals towards lo
    Vector3 impulseLo{0.0f};
};

using PairKey = std::pair<ColliderId, ColliderId>; // lower id first
using PairMap = std::map<PairKey, PairState>;

} // namespace Host
