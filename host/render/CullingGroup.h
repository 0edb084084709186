// Visibility of many bounding spheres at once (cars, props far from any
// renderer of their own): the render stage tests the first Count() spheres
// against the main camera each frame and calls onStateChanged for each
// sphere whose visibility changed. A disabled group is not tested; its
// spheres keep their last state. Removing the behaviour disposes of it.
#pragma once

#include "host/math/Math.h"
#include "host/scene/Behaviour.h"

#include <functional>
#include <vector>

namespace Host {

class Frustum;

struct BoundingSphere {
    Vector3 position{0.0f};
    float radius = 1.0f;
};

struct CullingGroupEvent {
    int index = 0;
    bool isVisible = false;
    bool wasVisible = false;
    bool HasBecomeVisible() const { return isVisible && !wasVisible; }
    bool HasBecomeInvisible() const { return !isVisible && wasVisible; }
};

class CullingGroup : public Behaviour {
public:
    // Spheres can move at any time. Setting them tests all of them until
    // SetBoundingSphereCount says fewer.
    void SetBoundingSpheres(std::vector<BoundingSphere> spheres);
    std::vector<BoundingSphere>& BoundingSpheres() { return _spheres; }
    // How many of the spheres are tested (clamped to the array).
    void SetBoundingSphereCount(int count);
    int Count() const { return _count; }
    // False for an index not tested yet or out of range.
    bool IsVisible(int index) const;

    std::function<void(const CullingGroupEvent&)> onStateChanged;

    // Called by the render stage once a frame with the main camera's frustum.
    void TestSpheres(const Frustum& frustum);

private:
    std::vector<BoundingSphere> _spheres;
    std::vector<bool> _visible;
    int _count = 0;
};

} // namespace Host
