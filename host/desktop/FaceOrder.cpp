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
        (normal[axis] > 0.0f ? positive : negative)[axis].emplace_back(a[axis], t);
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
    }
    order.otherFirst = static_cast<uint32_t>(indices.size());
    order.otherCount = static_cast<uint32_t>(other.size() * 3);
    for (uint32_t t : other) put(t);
    indices.insert(indices.end(), m.indices.begin() + static_cast<std::ptrdiff_t>(triangles * 3), m.indices.end());
    order.usable = other.size() < triangles;
    return order;
}

int FaceOrder::Ranges(Vector3 camera, uint32_t* first, uint32_t* count) const {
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
        first[k] = axis.first + static_cast<uint32_t>(posStart * 3);
        count[k] = static_cast<uint32_t>((axis.positive.size() - posStart + negEnd) * 3);
    }
    first[3] = otherFirst;
    count[3] = otherCount;
    return 4;
}

} // namespace Host::Desktop
