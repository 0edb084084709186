// Math types of the engine host, on GLM.
//
// Conventions (the whole game relies on them):
// - left-handed: +x right, +y up, +z forward;
// - angles in degrees at every interface;
// - Euler angles (x, y, z) are applied z first, then x, then y:
//   q = AngleAxis(y, up) * AngleAxis(x, right) * AngleAxis(z, forward);
// - quaternions are (x, y, z, w) in content and saves. Never use GLM's
//   quat(w, x, y, z) constructor directly: use MakeQuaternion(x, y, z, w).
#pragma once

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace Host {

using Vector2 = glm::vec2;
using Vector3 = glm::vec3;
using Vector4 = glm::vec4;
using Quaternion = glm::quat;
using Matrix4x4 = glm::mat4;
using Color = glm::vec4; // r, g, b, a in [0, 1]

inline Quaternion MakeQuaternion(float x, float y, float z, float w) { return Quaternion(w, x, y, z); }
inline Quaternion IdentityQuaternion() { return Quaternion(1.0f, 0.0f, 0.0f, 0.0f); }

} // namespace Host

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtx/quaternion.hpp>

#include <algorithm>
#include <cmath>

namespace Host {

constexpr float kPi = 3.14159265358979323846f;
constexpr float kDeg2Rad = kPi / 180.0f;
constexpr float kRad2Deg = 180.0f / kPi;
constexpr float kEpsilon = 1e-6f;

inline Vector3 VectorForward() { return {0.0f, 0.0f, 1.0f}; }
inline Vector3 VectorBack() { return {0.0f, 0.0f, -1.0f}; }
inline Vector3 VectorRight() { return {1.0f, 0.0f, 0.0f}; }
inline Vector3 VectorLeft() { return {-1.0f, 0.0f, 0.0f}; }
inline Vector3 VectorUp() { return {0.0f, 1.0f, 0.0f}; }
inline Vector3 VectorDown() { return {0.0f, -1.0f, 0.0f}; }

// ---- scalars ----

inline float Clamp(float value, float low, float high) { return std::min(std::max(value, low), high); }
inline float Clamp01(float value) { return Clamp(value, 0.0f, 1.0f); }
inline float Lerp(float a, float b, float t) { return a + (b - a) * Clamp01(t); }
inline float LerpUnclamped(float a, float b, float t) { return a + (b - a) * t; }
// 0 when a == b.
inline float InverseLerp(float a, float b, float value) { return a == b ? 0.0f : Clamp01((value - a) / (b - a)); }
inline float MoveTowards(float current, float target, float maxDelta) {
    if (std::fabs(target - current) <= maxDelta) return target;
    return current + (target > current ? maxDelta : -maxDelta);
}
// t wrapped into [0, length).
inline float Repeat(float t, float length) { return Clamp(t - std::floor(t / length) * length, 0.0f, length); }
// Shortest difference between two angles in degrees, in (-180, 180].
inline float DeltaAngle(float current, float target) {
    float delta = Repeat(target - current, 360.0f);
    return delta > 180.0f ? delta - 360.0f : delta;
}
inline float LerpAngle(float a, float b, float t) { return a + DeltaAngle(a, b) * Clamp01(t); }
inline bool Approximately(float a, float b) {
    return std::fabs(b - a) < std::max(1e-6f * std::max(std::fabs(a), std::fabs(b)), kEpsilon * 8.0f);
}

// ---- vectors ----

inline float Magnitude(const Vector3& v) { return glm::length(v); }
inline float SqrMagnitude(const Vector3& v) { return glm::dot(v, v); }
inline float Distance(const Vector3& a, const Vector3& b) { return glm::length(a - b); }
// A zero (or tiny) vector stays zero instead of becoming NaN.
inline Vector3 Normalized(const Vector3& v) {
    const float length = glm::length(v);
    return length > 1e-5f ? v / length : Vector3(0.0f);
}
inline Vector3 Lerp(const Vector3& a, const Vector3& b, float t) { return a + (b - a) * Clamp01(t); }
inline Vector3 MoveTowards(const Vector3& current, const Vector3& target, float maxDistance) {
    const Vector3 delta = target - current;
    const float distance = glm::length(delta);
    if (distance <= maxDistance || distance == 0.0f) return target;
    return current + delta / distance * maxDistance;
}
inline Vector3 ClampMagnitude(const Vector3& v, float maxLength) {
    const float length = glm::length(v);
    return length > maxLength && length > 0.0f ? v * (maxLength / length) : v;
}
inline Vector3 ProjectOnPlane(const Vector3& v, const Vector3& planeNormal) {
    const float sqr = glm::dot(planeNormal, planeNormal);
    return sqr < kEpsilon ? v : v - planeNormal * (glm::dot(v, planeNormal) / sqr);
}
inline Vector3 Project(const Vector3& v, const Vector3& onNormal) {
    const float sqr = glm::dot(onNormal, onNormal);
    return sqr < kEpsilon ? Vector3(0.0f) : onNormal * (glm::dot(v, onNormal) / sqr);
}
// Unsigned angle in degrees, 0..180; 0 when either is zero.
inline float Angle(const Vector3& from, const Vector3& to) {
    const float denominator = std::sqrt(glm::dot(from, from) * glm::dot(to, to));
    if (denominator < 1e-15f) return 0.0f;
    return std::acos(Clamp(glm::dot(from, to) / denominator, -1.0f, 1.0f)) * kRad2Deg;
}
// Positive when turning from `from` to `to` is clockwise about `axis` seen
// from its tip looking down (left-handed: +z to +x about +y is +90).
inline float SignedAngle(const Vector3& from, const Vector3& to, const Vector3& axis) {
    const float angle = Angle(from, to);
    return glm::dot(axis, glm::cross(from, to)) < 0.0f ? -angle : angle;
}

// ---- rotations ----

// A zero quaternion (an unset rotation in content) counts as identity;
// anything else is normalised.
inline Quaternion SanitizeRotation(const Quaternion& q) {
    const float length = glm::length(q);
    if (length < 1e-6f || !std::isfinite(length)) return IdentityQuaternion();
    return q / length;
}

inline Quaternion AngleAxis(float degrees, const Vector3& axis) {
    const Vector3 unit = Normalized(axis);
    if (unit == Vector3(0.0f)) return IdentityQuaternion();
    return glm::angleAxis(degrees * kDeg2Rad, unit);
}

// Euler degrees (x, y, z), applied z, then x, then y.
inline Quaternion Euler(const Vector3& degrees) {
    return AngleAxis(degrees.y, VectorUp()) * AngleAxis(degrees.x, VectorRight()) *
           AngleAxis(degrees.z, VectorForward());
}
inline Quaternion Euler(float x, float y, float z) { return Euler(Vector3(x, y, z)); }

inline float WrapDegrees360(float degrees) {
    float wrapped = std::fmod(degrees, 360.0f);
    if (wrapped < 0.0f) wrapped += 360.0f;
    return wrapped >= 360.0f ? 0.0f : wrapped;
}

// The Euler angles of a rotation, each in [0, 360); Euler(ToEuler(q))
// gives q back (up to sign). At gimbal lock (x = +-90) z is 0.
inline Vector3 ToEuler(const Quaternion& rotation) {
    const glm::mat3 m = glm::mat3_cast(SanitizeRotation(rotation)); // m[column][row]
    const float sinX = Clamp(-m[2][1], -1.0f, 1.0f);
    const float x = std::asin(sinX);
    float y, z;
    if (std::fabs(sinX) < 0.99999f) {
        y = std::atan2(m[2][0], m[2][2]);
        z = std::atan2(m[0][1], m[1][1]);
    } else {
        y = std::atan2(-m[0][2], m[0][0]);
        z = 0.0f;
    }
    return {WrapDegrees360(x * kRad2Deg), WrapDegrees360(y * kRad2Deg), WrapDegrees360(z * kRad2Deg)};
}

// +z along `forward`, +y as close to `up` as it can be. A zero forward gives
// identity; a forward parallel to up keeps the turn about the other axes.
inline Quaternion LookRotation(const Vector3& forward, const Vector3& up = VectorUp()) {
    const Vector3 z = Normalized(forward);
    if (z == Vector3(0.0f)) return IdentityQuaternion();
    Vector3 x = glm::cross(up, z);
    if (SqrMagnitude(x) < 1e-10f) {
        // forward is parallel to up: take the shortest turn from +z instead.
        x = glm::cross(std::fabs(z.y) < 0.999f ? VectorUp() : VectorForward(), z);
        if (SqrMagnitude(x) < 1e-10f) x = VectorRight();
    }
    x = glm::normalize(x);
    const Vector3 y = glm::cross(z, x);
    return SanitizeRotation(glm::quat_cast(glm::mat3(x, y, z)));
}

// The shortest rotation turning `from` into `to`.
inline Quaternion FromToRotation(const Vector3& from, const Vector3& to) {
    const Vector3 a = Normalized(from);
    const Vector3 b = Normalized(to);
    if (a == Vector3(0.0f) || b == Vector3(0.0f)) return IdentityQuaternion();
    const float d = glm::dot(a, b);
    if (d >= 1.0f - 1e-6f) return IdentityQuaternion();
    if (d <= -1.0f + 1e-6f) {
        Vector3 axis = glm::cross(VectorRight(), a);
        if (SqrMagnitude(axis) < 1e-6f) axis = glm::cross(VectorUp(), a);
        return AngleAxis(180.0f, axis);
    }
    return glm::rotation(a, b);
}

inline Quaternion Inverse(const Quaternion& q) { return glm::inverse(SanitizeRotation(q)); }
inline float Dot(const Quaternion& a, const Quaternion& b) { return glm::dot(a, b); }

// Angle in degrees between two rotations, 0..180.
inline float Angle(const Quaternion& a, const Quaternion& b) {
    const float d = std::min(std::fabs(glm::dot(SanitizeRotation(a), SanitizeRotation(b))), 1.0f);
    return d > 1.0f - 1e-6f ? 0.0f : 2.0f * std::acos(d) * kRad2Deg;
}

// Spherical interpolation along the shorter arc, t clamped to [0, 1].
inline Quaternion Slerp(const Quaternion& a, const Quaternion& b, float t) {
    const Quaternion qa = SanitizeRotation(a);
    Quaternion qb = SanitizeRotation(b);
    if (glm::dot(qa, qb) < 0.0f) qb = -qb;
    return SanitizeRotation(glm::slerp(qa, qb, Clamp01(t)));
}
// Normalised linear interpolation along the shorter arc, t clamped.
inline Quaternion Lerp(const Quaternion& a, const Quaternion& b, float t) {
    const Quaternion qa = SanitizeRotation(a);
    Quaternion qb = SanitizeRotation(b);
    if (glm::dot(qa, qb) < 0.0f) qb = -qb;
    const float u = Clamp01(t);
    return SanitizeRotation(qa * (1.0f - u) + qb * u);
}
inline Quaternion RotateTowards(const Quaternion& from, const Quaternion& to, float maxDegrees) {
    const float angle = Angle(from, to);
    if (angle == 0.0f) return SanitizeRotation(to);
    return Slerp(from, to, std::min(1.0f, maxDegrees / angle));
}

inline Vector3 Rotate(const Quaternion& rotation, const Vector3& v) { return rotation * v; }

// ---- matrices ----

inline Matrix4x4 TRS(const Vector3& position, const Quaternion& rotation, const Vector3& scale) {
    Matrix4x4 m = glm::mat4_cast(SanitizeRotation(rotation));
    m[0] *= scale.x;
    m[1] *= scale.y;
    m[2] *= scale.z;
    m[3] = Vector4(position, 1.0f);
    return m;
}
inline Vector3 MultiplyPoint(const Matrix4x4& m, const Vector3& p) { return Vector3(m * Vector4(p, 1.0f)); }
inline Vector3 MultiplyVector(const Matrix4x4& m, const Vector3& v) { return Vector3(m * Vector4(v, 0.0f)); }
inline Vector3 ExtractPosition(const Matrix4x4& m) { return Vector3(m[3]); }
// Column lengths; a mirrored matrix gives a negative x.
inline Vector3 ExtractLossyScale(const Matrix4x4& m) {
    Vector3 scale(glm::length(Vector3(m[0])), glm::length(Vector3(m[1])), glm::length(Vector3(m[2])));
    if (glm::determinant(glm::mat3(m)) < 0.0f) scale.x = -scale.x;
    return scale;
}
inline Quaternion ExtractRotation(const Matrix4x4& m) { return LookRotation(Vector3(m[2]), Vector3(m[1])); }

} // namespace Host
