// Private to host/physics: the Bullet side of baked meshes. Game code never
// sees this header.
#pragma once

#include "host/physics/CollisionMesh.h"
#include "host/physics/detail/BulletMath.h"

#include <btBulletCollisionCommon.h>

#include <memory>
#include <vector>

namespace Host {

struct CollisionMesh::Impl {
    std::unique_ptr<btTriangleMesh> triangles;   // owns the copied data
    std::unique_ptr<btBvhTriangleMeshShape> bvh; // non-convex
    std::vector<btVector3> hullPoints;           // convex
};

} // namespace Host
