// A path over the navigation mesh: its status and its corners, start and
// end included. A path that is not Invalid has at least one corner.
#pragma once

#include "host/math/Math.h"

#include <vector>

namespace Host {

enum class NavMeshPathStatus { PathComplete, PathPartial, PathInvalid };

class NavMeshPath {
public:
    NavMeshPathStatus status = NavMeshPathStatus::PathInvalid;
    std::vector<Vector3> corners;

    void ClearCorners() {
        corners.clear();
        status = NavMeshPathStatus::PathInvalid;
    }
    float Length() const {
        float length = 0.0f;
        for (size_t i = 1; i < corners.size(); ++i) length += Distance(corners[i - 1], corners[i]);
        return length;
    }
};

// The answer of a nearest-point query. Not found: `hit` false and
// `position` the queried point (finite), `distance` infinity.
struct NavMeshHit {
    bool hit = false;
    Vector3 position{0.0f};
    float distance = 0.0f;
    int area = 0;
};

} // namespace Host
