#include "core/utils/Extensions.h"

#include "host/scene/Transform.h"

#include <cmath>

namespace Kestrine {

Host::Bounds Extensions::InverseTransformBounds(const Host::Transform& transform, const Host::Bounds& worldBounds) {
    const Host::Vector3 e = worldBounds.extents;
    const Host::Vector3 ax = transform.InverseTransformDirection({e.x, 0, 0});
    const Host::Vector3 ay = transform.InverseTransformDirection({0, e.y, 0});
    const Host::Vector3 az = transform.InverseTransformDirection({0, 0, e.z});
    return {transform.InverseTransformPoint(worldBounds.center), glm::abs(ax) + glm::abs(ay) + glm::abs(az)};
}

} // namespace Kestrine
