#include "host/render/OcclusionCuller.h"

#include "host/render/Frustum.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Host {
namespace {

// Depths closer than this (NDC) count as equal: the GPU's 24-bit depth and
// its own rounding must never let a hidden surface win a tie.
constexpr float kDepthMargin = 1e-5f;
// A cell counts as inside a polygon only with this much room (cells) to spare.
constexpr double kEdgeMargin = 0.01;

// Faces of boxes that touch closer than this (world units) count as one.
constexpr float kTouch = 1e-4f;

Vector3 Corner(const Bounds& b, int i) {
    const Vector3 lo = b.Min(), hi = b.Max();
    return {i & 1 ? hi.x : lo.x, i & 2 ? hi.y : lo.y, i & 4 ? hi.z : lo.z};
}

// Corners in cells (x, y) and NDC depth (z); false if one reaches the near plane.
bool Project(const Matrix4x4& m, const Bounds& b, Vector3 (&out)[8]) {
    for (int i = 0; i < 8; ++i) {
        const Vector4 c = m * Vector4(Corner(b, i), 1.0f);
        if (!(c.w > 0.0f) || c.z < -c.w) return false;
        const float inv = 1.0f / c.w;
        out[i] = {(c.x * inv * 0.5f + 0.5f) * OcclusionCuller::kWidth,
                  (c.y * inv * 0.5f + 0.5f) * OcclusionCuller::kHeight, c.z * inv};
    }
    return true;
}

double Cross(Vector2 o, Vector2 a, Vector2 b) {
    return (static_cast<double>(a.x) - o.x) * (static_cast<double>(b.y) - o.y) -
           (static_cast<double>(a.y) - o.y) * (static_cast<double>(b.x) - o.x);
}

// Convex hull (monotone chain), counter-clockwise; returns the point count.
int Hull(Vector2 (&p)[8], Vector2 (&hull)[16]) {
    std::sort(std::begin(p), std::end(p), [](Vector2 a, Vector2 b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
    int k = 0;
    for (int i = 0; i < 8; ++i) {
        while (k >= 2 && Cross(hull[k - 2], hull[k - 1], p[i]) <= 0.0) --k;
        hull[k++] = p[i];
    }
    for (int i = 6, lower = k + 1; i >= 0; --i) {
        while (k >= lower && Cross(hull[k - 2], hull[k - 1], p[i]) <= 0.0) --k;
        hull[k++] = p[i];
    }
    return k - 1;
}

} // namespace

void OcclusionCuller::Begin(const Matrix4x4& viewProjection) {
    _viewProjection = viewProjection;
    _depth.assign(static_cast<size_t>(kWidth) * kHeight, std::numeric_limits<float>::infinity());
}

void OcclusionCuller::AddOccluders(const std::vector<Occluder>& occluders) {
    // While nothing moves, frames pass the same occluders.
    if (occluders.empty() || occluders != _mergedFrom) {
        _mergedFrom = occluders;
        Merge(occluders);
    }
    for (int i : _turned)
        AddOccluder(occluders[static_cast<size_t>(i)].localToWorld, occluders[static_cast<size_t>(i)].box);
    for (const Box& b : _merged) {
        if (AddOccluder(Matrix4x4(1.0f), Bounds{(b.lo + b.hi) * 0.5f, (b.hi - b.lo) * 0.5f}) || b.count == 1) continue;
        // Reaching the near plane as a whole, its pieces may still each hide.
        for (int m = 0; m < b.count; ++m) {
            const Occluder& o =
                occluders[static_cast<size_t>(_members[static_cast<size_t>(b.first) + static_cast<size_t>(m)])];
            AddOccluder(o.localToWorld, o.box);
        }
    }
}

void OcclusionCuller::Merge(const std::vector<Occluder>& occluders) {
    // Boxes kept axis-aligned by their transforms, in world space; boxes that
    // share a whole face merge, so that the cells along their seam count too
    // (a wall of several pieces hides as one).
    std::vector<Box>& boxes = _merged;
    std::vector<int>& members = _members;
    boxes.clear();
    members.clear();
    _turned.clear();
    for (int i = 0; i < static_cast<int>(occluders.size()); ++i) {
        const Occluder& o = occluders[static_cast<size_t>(i)];
        bool aligned = true;
        for (int c = 0; c < 3 && aligned; ++c) {
            int nonZero = 0;
            for (int r = 0; r < 3; ++r) nonZero += o.localToWorld[c][r] != 0.0f;
            aligned = nonZero == 1;
        }
        if (!aligned) {
            _turned.push_back(i);
            continue;
        }
        const Bounds w = TransformBounds(o.localToWorld, o.box);
        boxes.push_back({w.Min(), w.Max(), static_cast<int>(members.size()), 1});
        members.push_back(i);
    }
    // Merges along each axis in turn: up (stacked pieces), then across.
    for (int axis : {1, 0, 2, 1}) {
        const int u = (axis + 1) % 3, v = (axis + 2) % 3;
        auto same = [&](const Box& a, const Box& b) {
            return std::abs(a.lo[u] - b.lo[u]) < kTouch && std::abs(a.hi[u] - b.hi[u]) < kTouch &&
                   std::abs(a.lo[v] - b.lo[v]) < kTouch && std::abs(a.hi[v] - b.hi[v]) < kTouch;
        };
        std::sort(boxes.begin(), boxes.end(), [&](const Box& a, const Box& b) {
            if (a.lo[u] != b.lo[u]) return a.lo[u] < b.lo[u];
            if (a.lo[v] != b.lo[v]) return a.lo[v] < b.lo[v];
            if (a.hi[u] != b.hi[u]) return a.hi[u] < b.hi[u];
            if (a.hi[v] != b.hi[v]) return a.hi[v] < b.hi[v];
            return a.lo[axis] < b.lo[axis];
        });
        std::vector<Box>& merged = _scratch;
        std::vector<int>& order = _order;
        merged.clear();
        order.clear();
        for (const Box& b : boxes) {
            if (!merged.empty()) {
                Box& last = merged.back();
                if (same(last, b) && std::abs(last.hi[axis] - b.lo[axis]) < kTouch) {
                    // Only where both reach: never past either box.
                    for (int k : {u, v})
                        last.lo[k] = std::max(last.lo[k], b.lo[k]), last.hi[k] = std::min(last.hi[k], b.hi[k]);
                    last.hi[axis] = std::max(last.hi[axis], b.hi[axis]);
                    for (int m = 0; m < b.count; ++m)
                        order.push_back(members[static_cast<size_t>(b.first) + static_cast<size_t>(m)]);
                    last.count += b.count;
                    continue;
                }
            }
            Box next = b;
            next.first = static_cast<int>(order.size());
            for (int m = 0; m < b.count; ++m)
                order.push_back(members[static_cast<size_t>(b.first) + static_cast<size_t>(m)]);
            merged.push_back(next);
        }
        boxes.swap(merged);
        members.swap(order);
    }
}

bool OcclusionCuller::AddOccluder(const Matrix4x4& localToWorld, const Bounds& local) {
    if (_depth.empty()) Begin(_viewProjection);
    Vector3 corners[8];
    if (!Project(_viewProjection * localToWorld, local, corners)) return false;
    // The outline at the box's farthest depth: per face would be tighter, but
    // costs more than it culls.
    Vector2 points[8], hull[16];
    float depth = -std::numeric_limits<float>::infinity();
    Vector2 lo(corners[0]), hi(corners[0]);
    for (int i = 0; i < 8; ++i) {
        points[i] = Vector2(corners[i]);
        depth = std::max(depth, corners[i].z);
        lo = glm::min(lo, points[i]), hi = glm::max(hi, points[i]);
    }
    // Too small or off the buffer: no whole cell inside.
    if (hi.x - lo.x < 1.0f || hi.y - lo.y < 1.0f || hi.x <= 0.0f || hi.y <= 0.0f || lo.x >= kWidth || lo.y >= kHeight)
        return true;
    FillConvex(hull, Hull(points, hull), depth);
    return true;
}

void OcclusionCuller::FillConvex(const Vector2* p, int n, float depth) {
    if (n < 3) return;
    double area = 0.0;
    for (int i = 0; i < n; ++i) area += Cross(Vector2(0.0f), p[i], p[(i + 1) % n]);
    if (std::abs(area) < 1e-6) return;
    const double orient = area > 0.0 ? 1.0 : -1.0;
    // Each edge bounds the centres (x, yc) of the cells wholly inside:
    // ea*x + eb*yc + c >= (|ea| + |eb|) * (0.5 + margin); per row, a bound on x.
    struct Bound {
        double slope, offset; // x >= or <= slope * yc + offset; flat edges: slope * yc + offset >= 0
    };
    Bound lower[16], upper[16], flat[16];
    int lowers = 0, uppers = 0, flats = 0;
    float minY = p[0].y, maxY = p[0].y;
    for (int i = 0; i < n; ++i) {
        const Vector2 a = p[i], b = p[(i + 1) % n];
        minY = std::min(minY, a.y), maxY = std::max(maxY, a.y);
        const double ea = -orient * (static_cast<double>(b.y) - a.y), eb = orient * (static_cast<double>(b.x) - a.x);
        const double c = -ea * a.x - eb * a.y - (std::abs(ea) + std::abs(eb)) * (0.5 + kEdgeMargin);
        if (ea > 0.0)
            lower[lowers++] = {-eb / ea, -c / ea};
        else if (ea < 0.0)
            upper[uppers++] = {-eb / ea, -c / ea};
        else
            flat[flats++] = {eb, c};
    }
    const int y0 = std::max(0, static_cast<int>(std::floor(minY)));
    const int y1 = std::min(kHeight - 1, static_cast<int>(std::floor(maxY)));
    for (int y = y0; y <= y1; ++y) {
        const double yc = y + 0.5;
        bool inside = true;
        for (int k = 0; k < flats; ++k) inside &= flat[k].slope * yc + flat[k].offset >= 0.0;
        if (!inside) continue;
        double lo = 0.5, hi = kWidth - 0.5;
        for (int k = 0; k < lowers; ++k) lo = std::max(lo, lower[k].slope * yc + lower[k].offset);
        for (int k = 0; k < uppers; ++k) hi = std::min(hi, upper[k].slope * yc + upper[k].offset);
        if (lo > hi) continue;
        const int x0 = static_cast<int>(std::ceil(lo - 0.5)), x1 = static_cast<int>(std::floor(hi - 0.5));
        float* row = _depth.data() + static_cast<size_t>(y) * kWidth;
        for (int x = x0; x <= x1; ++x) row[x] = std::min(row[x], depth);
    }
}

bool OcclusionCuller::IsVisible(const Bounds& worldBounds) const {
    if (_depth.empty()) return true;
    Vector3 corners[8];
    if (!Project(_viewProjection, worldBounds, corners)) return true;
    Vector3 lo = corners[0], hi = corners[0];
    for (const Vector3& c : corners) lo = glm::min(lo, c), hi = glm::max(hi, c);
    // One cell more on each side: the GPU's rounding of the edges.
    const int x0 = std::max(0, static_cast<int>(std::floor(lo.x)) - 1),
              x1 = std::min(kWidth - 1, static_cast<int>(std::floor(hi.x)) + 1);
    const int y0 = std::max(0, static_cast<int>(std::floor(lo.y)) - 1),
              y1 = std::min(kHeight - 1, static_cast<int>(std::floor(hi.y)) + 1);
    if (x0 > x1 || y0 > y1) return true;
    const float nearest = lo.z - kDepthMargin;
    for (int y = y0; y <= y1; ++y) {
        const float* row = _depth.data() + static_cast<size_t>(y) * kWidth;
        for (int x = x0; x <= x1; ++x)
            if (!(row[x] < nearest)) return true;
    }
    return false;
}

} // namespace Host
