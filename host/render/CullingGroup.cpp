/*
 * Keeps one visibility flag per sphere and reports only changes. Flags start false, so a sphere
 * first tested out of view raises no event.
 */
#include "host/render/CullingGroup.h"

#include "host/render/Frustum.h"

#include <algorithm>

namespace Host {

void CullingGroup::SetBoundingSpheres(std::vector<BoundingSphere> spheres) {
    _spheres = std::move(spheres);
    _count = static_cast<int>(_spheres.size());
    // Room for every sphere's state now, not in a later frame's test.
    if (_visible.size() < _spheres.size()) _visible.resize(_spheres.size(), false);
}

void CullingGroup::SetBoundingSphereCount(int count) {
    _count = std::clamp(count, 0, static_cast<int>(_spheres.size()));
}

bool CullingGroup::IsVisible(int index) const {
    // The flags never shrink, so a sphere beyond a lowered count keeps its last answer.
    return index >= 0 && index < static_cast<int>(_visible.size()) && _visible[static_cast<size_t>(index)];
}

void CullingGroup::TestSpheres(const Frustum& frustum) {
    // BoundingSpheres hands out the array itself, which may have been shortened since the count
    // was set.
    _count = std::min(_count, static_cast<int>(_spheres.size()));
    if (_visible.size() < static_cast<size_t>(_count)) _visible.resize(static_cast<size_t>(_count), false);
    for (int i = 0; i < _count; ++i) {
        const BoundingSphere& s = _spheres[static_cast<size_t>(i)];
        const bool now = frustum.IntersectsSphere(s.position, s.radius);
        const bool was = _visible[static_cast<size_t>(i)];
        if (now == was) continue;
        // Stored before the call, so IsVisible already gives the new state inside the callback.
        _visible[static_cast<size_t>(i)] = now;
        // The callback may change the spheres; read nothing of them after it.
        if (onStateChanged) onStateChanged({i, now, was});
        if (i >= static_cast<int>(_spheres.size())) break;
    }
}

} // namespace Host
