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
