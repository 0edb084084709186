// Private to host/physics: the Bullet side of baked meshes. Game code never
// sees this header.
#pragma once

#include "host/physics/CollisionMesh.h"

#include <btBulletCollisionCommon.h>

#include <memory>
#include <vector>

namespace Host {

struct CollisionMesh::Impl {
    std::unique_ptr<btTriangleMesh> triangles;   // owns the copied data
    std::unique_ptr<btBvhTriangleMeshShape> bvh; // non-convex
    std::vector<btVector3> hullPoints;           // convex
};

inline btVector3 ToBt(const Vector3& v) { return btVector3(v.x, v.y, v.z); }
inline Vector3 FromBt(const btVector3& v) { return Vector3(v.x(), v.y(), v.z()); }
inline btQuaternion ToBt(const Quaternion& q) { return btQuaternion(q.x, q.y, q.z, q.w); }
inline Quaternion FromBt(const btQuaternion& q) { return MakeQuaternion(q.x(), q.y(), q.z(), q.w()); }

} // namespace Host
