// Geometry helpers: camera field of view, 2D segments, ballistic aiming,
// rotation about a pivot and bounds. Angles in degrees.
#pragma once

#include "host/math/Math.h"
#include "host/mesh/Mesh.h"

namespace Host {
class Transform;
}

namespace Kestrine {

struct Helpers {
    static constexpr float Deg2Rad = 0.017453292f;
    static constexpr float Rad2Deg = 57.29578f;

    static float ScaleCameraFovByCurrentAspect(float referenceFov, float referenceAspect, float currentAspect) {
        return currentAspect / referenceAspect * referenceFov;
    }
    // Segments touching at an end count; parallel segments never intersect.
    static bool IsLineIntersects(Host::Vector2 line1Start, Host::Vector2 line1End, Host::Vector2 line2Start,
                                 Host::Vector2 line2End);
    // Crossing an edge counts; a segment wholly inside does not.
    static bool IsRectIntersectsWithLine(Host::Vector2 rectCenter, Host::Vector2 rectSize, Host::Vector2 lineStart,
                                         Host::Vector2 lineEnd);
    static float GetNormalizedTOfPointOnLineProjection2D(Host::Vector2 lineStart, Host::Vector2 lineEnd,
                                                         Host::Vector2 point);
    static Host::Vector2 GetPointOnLineProjection2D(Host::Vector2 lineStart, Host::Vector2 lineEnd,
                                                    Host::Vector2 point);
    static Host::Vector3 RotatePointAroundPivot(Host::Vector3 point, Host::Vector3 pivot, Host::Vector3 angles);
    // Launch velocity at angle degrees landing at the target's horizontal
    // distance on level ground; gravityY is the physics gravity's vertical part.
    static Host::Vector3 CalculateBallisticVelocity(Host::Vector3 startPosition, Host::Vector3 targetPoint, float angle,
                                                    float gravityY);
    // Number of launch velocities (0..2) reaching the target at the given speed;
    // gravity is a positive magnitude. s0 gets the low arc, s1 the high one.
    static int SolveBallisticArc(Host::Vector3 startPosition, float projectileSpeed, Host::Vector3 targetPosition,
                                 float gravity, Host::Vector3& s0, Host::Vector3& s1);
    // The local box of targetTransform holding the centre and the eight corners
    // of a box given in boundsTransform's local space (or in world space).
    static Host::Bounds GetBoundsInLocaleSpaceOfTransform(const Host::Bounds& bounds,
                                                          const Host::Transform& boundsTransform,
                                                          const Host::Transform& targetTransform);
    static Host::Bounds GetBoundsInLocaleSpaceOfTransform(const Host::Bounds& worldSpaceBounds,
                                                          const Host::Transform& targetTransform);
    // The x ratio of the scales moves the position on all three axes.
    static void ScaleTransformAroundPivot(Host::Transform& target, Host::Vector3 pivot, Host::Vector3 newScale);
    static Host::Bounds ScaleBounds(const Host::Bounds& bounds, Host::Vector3 scale) {
        return {bounds.center * scale, bounds.extents * scale};
    }
    static float InverseVector3Lerp(Host::Vector3 a, Host::Vector3 b, Host::Vector3 value) {
        const Host::Vector3 ab = b - a;
        return glm::dot(value - a, ab) / glm::dot(ab, ab);
    }
};

} // namespace Kestrine
