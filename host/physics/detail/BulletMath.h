// Private to host/physics: conversions between the host's math types and
// Bullet's.
#pragma once

#include "host/physics/PhysicsTypes.h"

#include <LinearMath/btTransform.h>

namespace Host {

inline btVector3 ToBt(const Vector3& v) { return btVector3(v.x, v.y, v.z); }
inline Vector3 FromBt(const btVector3& v) { return Vector3(v.x(), v.y(), v.z()); }
inline btQuaternion ToBt(const Quaternion& q) { return btQuaternion(q.x, q.y, q.z, q.w); }
// Components go in the order x, y, z, w, matching the ToBt overload above.
inline Quaternion FromBt(const btQuaternion& q) { return MakeQuaternion(q.x(), q.y(), q.z(), q.w()); }
inline btTransform ToBt(const Pose& p) { return btTransform(ToBt(p.rotation), ToBt(p.position)); }
inline Pose FromBt(const btTransform& t) { return {FromBt(t.getOrigin()), FromBt(t.getRotation())}; }
// Places b, given in a's frame, into a's parent frame, so order matters: a at (1,0,0) turned 90
// degrees about y and b at (0,0,1) give position (2,0,0).
inline Pose Mul(const Pose& a, const Pose& b) {
    return {a.position + a.rotation * b.position, a.rotation * b.rotation};
}

} // namespace Host
