#include "host/desktop/FaceOrder.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace Host::Desktop {
namespace {

// Faces closer than this (in the mesh's own units) to being edge-on are kept.
constexpr float kPlaneSlack = 1e-3f;

} // namespace

FaceOrder FaceOrder::Sort(const Mesh& m, std::vector<uint32_t>& indices) {
    FaceOrder order;
    if (!m.vertices.empty()) {
        Vector3 low = m.vertices[0], high = m.vertices[0];
        for (const Vector3& v : m.vertices) low = glm::min(low, v), high = glm::max(high, v);
        order.box = {(low + high) * 0.5f, (high - low) * 0.5f};
    }
    const Vector3 lo = order.box.Min(), hi = order.box.Max();
    // Twice the face area on each side, to tell whether faces cover it.
    float edgeArea[6] = {};
    std::vector<std::pair<float, uint32_t>> positive[3], negative[3];
    std::vector<uint32_t> other;
    const size_t triangles = m.indices.size() / 3;
    for (uint32_t t = 0; t < triangles; ++t) {
        const Vector3 a = m.vertices[m.indices[3 * t]], b = m.vertices[m.indices[3 * t + 1]],
                      c = m.vertices[m.indices[3 * t + 2]];
        const Vector3 normal = glm::cross(b - a, c - a); // outward, as the meshes wind them
        const float length = glm::length(normal);
        int axis = -1;
        for (int k = 0; k < 3 && length > 0.0f; ++k)
            if (std::abs(normal[k]) >= 0.9999f * length) axis = k;
        if (axis < 0 || a[axis] != b[axis] || a[axis] != c[axis]) {
            other.push_back(t);
            continue;
        }
        const bool high = normal[axis] > 0.0f;
        (high ? positive : negative)[axis].emplace_back(a[axis], t);
        if (high ? a[axis] >= hi[axis] - kPlaneSlack : a[axis] <= lo[axis] + kPlaneSlack)
            edgeArea[high ? BoxSide::High(axis) : BoxSide::Low(axis)] += length;
    }
    indices.clear();
    indices.reserve(m.indices.size() + 2);
    const auto put = [&](uint32_t t) {
        indices.insert(indices.end(), {m.indices[3 * t], m.indices[3 * t + 1], m.indices[3 * t + 2]});
    };
    const auto falling = [](const auto& x, const auto& y) { return x.first > y.first; };
    for (int k = 0; k < 3; ++k) {
        Axis& axis = order.axes[k];
        axis.first = static_cast<uint32_t>(indices.size());
        std::stable_sort(positive[k].begin(), positive[k].end(), falling);
        std::stable_sort(negative[k].begin(), negative[k].end(), falling);
        for (const auto& [plane, t] : positive[k]) {
            axis.positive.push_back(plane);
            put(t);
        }
        for (const auto& [plane, t] : negative[k]) {
            axis.negative.push_back(plane);
            put(t);
        }
        axis.positiveEdge = static_cast<uint32_t>(std::count_if(axis.positive.begin(), axis.positive.end(),
                                                                [&](float p) { return p >= hi[k] - kPlaneSlack; }));
        axis.negativeEdge = static_cast<uint32_t>(std::count_if(axis.negative.begin(), axis.negative.end(),
                                                                [&](float p) { return p <= lo[k] + kPlaneSlack; }));
        // The side's rectangle, twice (as the face areas are).
        const float side = 8.0f * order.box.extents[(k + 1) % 3] * order.box.extents[(k + 2) % 3];
        const bool thick = order.box.extents[k] > kPlaneSlack;
        for (int s : {BoxSide::High(k), BoxSide::Low(k)}) {
            if ((s == BoxSide::High(k) ? axis.positiveEdge : axis.negativeEdge) > 0) order.edgeSides |= BoxSide::Bit(s);
            // Faces of one mesh do not overlap: their areas add up to the side's only when they cover it.
            if (thick && side > 0.0f && edgeArea[s] >= side * (1.0f - 1e-4f)) order.closedSides |= BoxSide::Bit(s);
        }
    }
    order.otherFirst = static_cast<uint32_t>(indices.size());
    order.otherCount = static_cast<uint32_t>(other.size() * 3);
    for (uint32_t t : other) put(t);
    indices.insert(indices.end(), m.indices.begin() + static_cast<std::ptrdiff_t>(triangles * 3), m.indices.end());
    order.usable = other.size() < triangles;
    return order;
}

int FaceOrder::Ranges(Vector3 camera, uint32_t* first, uint32_t* count, uint8_t hidden) const {
    for (int k = 0; k < 3; ++k) {
        const Axis& axis = axes[k];
        const float c = camera[k];
        // Towards +axis: seen from above the plane; falling, so a suffix.
        const size_t posStart =
            static_cast<size_t>(std::partition_point(axis.positive.begin(), axis.positive.end(),
                                                     [c](float p) { return p >= c + kPlaneSlack; }) -
                                axis.positive.begin());
        // Towards -axis: seen from below the plane; falling, so a prefix.
        const size_t negEnd = static_cast<size_t>(std::partition_point(axis.negative.begin(), axis.negative.end(),
                                                                       [c](float p) { return p > c - kPlaneSlack; }) -
                                                  axis.negative.begin());
        // Visible: positives [ps, pe), then negatives [ns, ne), one run.
        const size_t positives = axis.positive.size(), negatives = axis.negative.size();
        size_t ps = std::max(posStart, (hidden & BoxSide::Bit(BoxSide::High(k))) ? size_t{axis.positiveEdge} : 0);
        size_t pe = positives, ns = 0;
        size_t ne = std::min(negEnd, negatives - ((hidden & BoxSide::Bit(BoxSide::Low(k))) ? axis.negativeEdge : 0));
        if (hidden & BoxSide::OnlyOwnSides) {
            // The high side's faces lead the positives, the low side's end the
            // negatives: kept whole only while the camera sees one side of the two.
            const size_t edgeEnd = std::min(pe, size_t{axis.positiveEdge});
            const size_t edgeStart = std::max(ns, negatives - axis.negativeEdge);
            if (!(ps < edgeEnd && edgeStart < ne)) pe = edgeEnd, ns = edgeStart;
        }
        if (ps >= pe) ps = pe = positives;
        if (ns >= ne) ns = ne = 0;
        first[k] = axis.first + static_cast<uint32_t>((ps < pe ? ps : positives + ns) * 3);
        count[k] = static_cast<uint32_t>((pe - ps + ne - ns) * 3);
    }
    first[3] = otherFirst;
    count[3] = otherCount;
    return 4;
}

} // namespace Host::Desktop
