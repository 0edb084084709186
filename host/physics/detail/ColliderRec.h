// Private to host/physics: what the world keeps per collider.
#pragma once

#include "host/physics/PhysicsWorld.h"

#include <btBulletCollisionCommon.h>

#include <memory>

namespace Host {

struct ColliderRec {
    ColliderId id = kNoId;
    ShapeDesc desc;
    Vector3 scale{1.0f};
    int layer = 0;
    bool trigger = false;
    bool enabled = true;
    bool modifiable = false;
    PhysicsMaterial material;
    BodyId body = kNoId;
    Pose pose;                               // world pose when static, relative to the body when attached
    std::unique_ptr<btCollisionShape> shape; // null: empty collider
    btTransform centerOffset = btTransform::getIdentity();
    std::unique_ptr<btCollisionObject> object; // own object (static or trigger)
    bool objectInWorld = false;
    int part = -1; // index in the body's compound
};

} // namespace Host
