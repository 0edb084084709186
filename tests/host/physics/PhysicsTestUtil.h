// Small builders shared by the physics tests.
#pragma once

#include "host/physics/PhysicsWorld.h"

namespace Host::Test {

inline Pose At(float x, float y, float z) { return Pose{Vector3(x, y, z), IdentityQuaternion()}; }

// A 20 x 1 x 20 floor whose top is at y = 0.
inline ColliderId MakeFloor(PhysicsWorld& w, int layer = 0) {
    return w.CreateCollider(ShapeDesc::Box(Vector3(0.0f), Vector3(20.0f, 1.0f, 20.0f)), At(0, -0.5f, 0), layer);
}

inline BodyId MakeBall(PhysicsWorld& w, const Vector3& at, float radius = 0.5f, float mass = 1.0f,
                       ColliderId* collider = nullptr, int layer = 0) {
    BodyId b = w.CreateBody(Pose{at, IdentityQuaternion()}, mass);
    ColliderId c = w.CreateCollider(ShapeDesc::Sphere(Vector3(0.0f), radius), {}, layer);
    w.AttachCollider(c, b, Pose{});
    if (collider) *collider = c;
    return b;
}

inline void Steps(PhysicsWorld& w, int n) {
    for (int i = 0; i < n; ++i) w.Step();
}

} // namespace Host::Test
