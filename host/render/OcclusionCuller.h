// Conservative occlusion culling on the CPU, for drawing only: boxes known to
// be fully opaque are rasterised into a coarse depth buffer, then bounds that
// lie wholly behind them are reported hidden. A cell counts as covered only
// when the whole cell lies inside a box's outline, and holds the box's
// farthest depth, so "hidden" is never said of anything that would show a pixel.
#pragma once

#include "host/math/Math.h"
#include "host/mesh/Mesh.h"

#include <vector>

namespace Host {

class OcclusionCuller {
public:
    static constexpr int kWidth = 256, kHeight = 144;

    // Starts a frame: clears the buffer. Clip depth -w..w (OpenGL style).
    void Begin(const Matrix4x4& viewProjection);
    struct Occluder {
        Matrix4x4 localToWorld{1.0f};
        Bounds box; // local
        bool operator==(const Occluder& o) const {
            return localToWorld == o.localToWorld && box.center == o.box.center && box.extents == o.box.extents;
        }
    };
    // Adds opaque boxes; those that touch face to face add as one. The boxes
    // made of the last call's occluders serve again for the very same ones.
    void AddOccluders(const std::vector<Occluder>& occluders);
    // Adds an opaque box (local bounds placed by a transform). A box that
    // reaches the near plane adds nothing. False: it added nothing.
    bool AddOccluder(const Matrix4x4& localToWorld, const Bounds& local);
    // False only when the world bounds lie wholly behind the added boxes.
    bool IsVisible(const Bounds& worldBounds) const;

    // Depth of a cell (NDC z; +infinity: nothing covers it). For tests.
    float DepthAt(int x, int y) const { return _depth[static_cast<size_t>(y) * kWidth + x]; }

private:
    // Fills the cells wholly inside a convex polygon (cell units) with `depth` where nearer.
    void FillConvex(const Vector2* points, int count, float depth);
    // The occluders' axis-aligned boxes, merged into `_merged`; the others into `_turned`.
    void Merge(const std::vector<Occluder>& occluders);

    // World boxes of occluders, merged where they share a whole face.
    struct Box {
        Vector3 lo, hi;
        int first, count; // the members, in `_members`
    };
    Matrix4x4 _viewProjection{1.0f};
    std::vector<float> _depth;
    std::vector<Occluder> _mergedFrom; // the occluders `_merged` was made of
    std::vector<Box> _merged, _scratch;
    std::vector<int> _members, _order; // indices into the occluders
    std::vector<int> _turned;          // occluders not kept axis-aligned, added one by one
};

} // namespace Host
