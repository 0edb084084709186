/*
 * Works out segment crossings, projections, launch velocities and enclosing boxes from plain
 * values; only the pivot scaling changes an object. The rectangle test is built on the segment
 * test, the point projection on the normalized one, and both bounds conversions on one corner loop
 * that differs in its point mapping.
 */
#include "core/utils/Helpers.h"

#include "host/scene/Transform.h"

#include <algorithm>
#include <cmath>

namespace Kestrine {

bool Helpers::IsLineIntersects(Host::Vector2 s1, Host::Vector2 e1, Host::Vector2 s2, Host::Vector2 e2) {
    // The cross product of the two directions, zero when they are parallel or a segment has no
    // length. For (0,0)-(2,2) against (0,2)-(2,0) it is -8, and u and v are both 0.5: the segments
    // cross at their middles.
    const float d = (e1.x - s1.x) * (e2.y - s2.y) - (e1.y - s1.y) * (e2.x - s2.x);
    if (d == 0) return false;
    const float u = ((s1.y - s2.y) * (e2.x - s2.x) - (s1.x - s2.x) * (e2.y - s2.y)) / d;
    const float v = ((e1.x - s1.x) * (s1.y - s2.y) - (e1.y - s1.y) * (s1.x - s2.x)) / d;
    return u >= 0 && u <= 1 && v >= 0 && v <= 1;
}

bool Helpers::IsRectIntersectsWithLine(Host::Vector2 rectCenter, Host::Vector2 rectSize, Host::Vector2 lineStart,
                                       Host::Vector2 lineEnd) {
    const Host::Vector2 half = rectSize * 0.5f;
    const Host::Vector2 min = rectCenter - half, max = rectCenter + half;
    const Host::Vector2 topLeft{min.x, max.y}, bottomRight{max.x, min.y};
    // A segment lying along one edge is parallel to it, so it can only be found through the two
    // edges that meet that one at its corners.
    return IsLineIntersects(lineStart, lineEnd, min, topLeft) ||     // left
           IsLineIntersects(lineStart, lineEnd, topLeft, max) ||     // top
           IsLineIntersects(lineStart, lineEnd, max, bottomRight) || // right
           IsLineIntersects(lineStart, lineEnd, bottomRight, min);   // bottom
}

float Helpers::GetNormalizedTOfPointOnLineProjection2D(Host::Vector2 lineStart, Host::Vector2 lineEnd,
                                                       Host::Vector2 point) {
    const Host::Vector2 d = lineEnd - lineStart, p = point - lineStart;
    const float dLength = glm::length(d), pLength = glm::length(p);
    float cosAlpha = 1.0f;
    // The clamp removes rounding beyond the cosine's range. A point on lineStart skips the
    // division and yields 0 through pLength.
    if (dLength * pLength >= 1e-15f) cosAlpha = std::clamp(glm::dot(d, p) / (dLength * pLength), -1.0f, 1.0f);
    // For the line (0,0)-(4,0) and the point (1,3) this gives 0.25. Points beyond the ends give
    // values below 0 or above 1.
    return pLength * cosAlpha / dLength;
}

Host::Vector2 Helpers::GetPointOnLineProjection2D(Host::Vector2 lineStart, Host::Vector2 lineEnd, Host::Vector2 point) {
    const Host::Vector2 d = lineEnd - lineStart;
    // Returns before the division by the segment's length. Otherwise the result lies on the
    // endless line, not just between the ends.
    if (glm::length(d) <= 1e-5f) return lineStart;
    return lineStart + d * GetNormalizedTOfPointOnLineProjection2D(lineStart, lineEnd, point);
}

Host::Vector3 Helpers::RotatePointAroundPivot(Host::Vector3 point, Host::Vector3 pivot, Host::Vector3 angles) {
    return pivot + Host::Euler(angles) * (point - pivot);
}

Host::Vector3 Helpers::CalculateBallisticVelocity(Host::Vector3 startPosition, Host::Vector3 targetPoint, float angle,
                                                  float gravityY) {
    const Host::Vector3 offset = targetPoint - startPosition;
    const float distance = std::sqrt(offset.x * offset.x + offset.z * offset.z);
    const float radians = angle * Deg2Rad;
    // The level-ground range formula solved for speed: distance 10, 45 degrees and gravity -10
    // give 10. The angle must lie between 0 and 90 degrees, and the target's height plays no part.
    const float speed = std::sqrt(distance * std::fabs(gravityY) / std::sin(2.0f * radians));
    Host::Vector3 direction{offset.x, distance * std::tan(radians), offset.z};
    const float length = glm::length(direction);
    // With no horizontal distance there is no direction to normalize, so the velocity is zero.
    if (length <= 1e-5f) return Host::Vector3(0.0f);
    return direction / length * speed;
}

int Helpers::SolveBallisticArc(Host::Vector3 startPosition, float projectileSpeed, Host::Vector3 targetPosition,
                               float gravity, Host::Vector3& s0, Host::Vector3& s1) {
    s0 = s1 = Host::Vector3(0.0f);
    const Host::Vector3 offset = targetPosition - startPosition;
    const Host::Vector2 ground{offset.x, offset.z};
    const float distance = glm::length(ground);
    const float height = offset.y;
    const float v = projectileSpeed, v2 = v * v;
    // The discriminant of the launch angle equation; below zero the target is out of reach and
    // both results stay zero. Speed 10, gravity 10, distance 8 and height 0 give 3600, hence root
    // 60 and angles of about 26.6 and 63.4 degrees.
    const float r = v2 * v2 - gravity * (gravity * distance * distance + 2.0f * height * v2);
    if (r < 0) return 0;
    const float root = std::sqrt(r);
    const Host::Vector3 horizontal =
        distance <= 1e-5f ? Host::Vector3(0.0f) : Host::Vector3(ground.x / distance, 0.0f, ground.y / distance);
    const auto launch = [&](float radians) {
        return (horizontal * std::cos(radians) + Host::Vector3(0, 1, 0) * std::sin(radians)) * v;
    };
    const float low = std::atan2(v2 - root, gravity * distance);
    const float high = std::atan2(v2 + root, gravity * distance);
    s0 = launch(low);
    // Both arcs meet at the limit of reach, as at distance 10 in that example, or for a target
    // straight overhead. Then s1 stays zero.
    if (low == high) return 1;
    s1 = launch(high);
    return 2;
}

namespace {

// Corners in the order (+,+,+), (-,+,+), (+,+,-), (-,+,-), (+,-,+), (-,-,+), (+,-,-), (-,-,-).
template <class ToTarget>
Host::Bounds EncloseCorners(const Host::Bounds& bounds, ToTarget&& toTarget) {
    const Host::Vector3 e = bounds.extents;
    const Host::Vector3 signs[] = {{1, 1, 1},  {-1, 1, 1},  {1, 1, -1},  {-1, 1, -1},
                                   {1, -1, 1}, {-1, -1, 1}, {1, -1, -1}, {-1, -1, -1}};
    // Starting from the converted centre keeps the target's origin out of the box unless it
    // belongs there.
    Host::Vector3 min = toTarget(bounds.center), max = min;
    for (const auto& sign : signs) {
        const Host::Vector3 p = toTarget(bounds.center + e * sign);
        min = glm::min(min, p);
        max = glm::max(max, p);
    }
    return {(min + max) * 0.5f, (max - min) * 0.5f};
}

} // namespace

Host::Bounds Helpers::GetBoundsInLocaleSpaceOfTransform(const Host::Bounds& bounds,
                                                        const Host::Transform& boundsTransform,
                                                        const Host::Transform& targetTransform) {
    return EncloseCorners(bounds, [&](const Host::Vector3& local) {
        // Goes through world space: out of the source's local space, then into the target's.
        return targetTransform.InverseTransformPoint(boundsTransform.TransformPoint(local));
    });
}

Host::Bounds Helpers::GetBoundsInLocaleSpaceOfTransform(const Host::Bounds& worldSpaceBounds,
                                                        const Host::Transform& targetTransform) {
    return EncloseCorners(worldSpaceBounds,
                          [&](const Host::Vector3& world) { return targetTransform.InverseTransformPoint(world); });
}

void Helpers::ScaleTransformAroundPivot(Host::Transform& target, Host::Vector3 pivot, Host::Vector3 newScale) {
    const Host::Vector3 oldScale = target.LocalScale();
    const Host::Vector3 oldPosition = target.LocalPosition();
    target.SetLocalScale(newScale);
    // The pivot is in the same space as the local position. Position 3, pivot 1 and a scale going
    // from 1 to 2 give 5. The old scale is read before it is overwritten, and its x must not be
    // zero.
    target.SetLocalPosition(pivot + (oldPosition - pivot) * (newScale.x / oldScale.x));
}

} // namespace Kestrine
