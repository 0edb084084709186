// A mesh's triangles reordered by facing: per axis, the faces towards +axis
// by falling plane coordinate, then those towards -axis the same way, so the
// faces a camera can see on one axis are one run of indices. Other triangles
// come last and are always drawn. Lets the renderer skip, before the GPU,
// the axis-aligned faces that turn away from the camera.
#pragma once

#include "host/mesh/Mesh.h"

#include <cstdint>
#include <vector>

namespace Host::Desktop {

struct FaceOrder {
    struct Axis {
        uint32_t first = 0;          // first index of the axis' triangles
        std::vector<float> positive; // plane coordinates, falling
        std::vector<float> negative; // plane coordinates, falling
    };
    Axis axes[3];
    uint32_t otherFirst = 0, otherCount = 0; // indices
    bool usable = false;                     // some triangle lies on an axis

    // The mesh's indices in this order (into its own vertices), and the order.
    static FaceOrder Sort(const Mesh& mesh, std::vector<uint32_t>& indices);
    // Index runs a camera at this local position can see: up to four (first, count) pairs.
    int Ranges(Vector3 camera, uint32_t* first, uint32_t* count) const;
};

} // namespace Host::Desktop
