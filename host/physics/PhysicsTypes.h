// Plain data of the physics host: ids, force modes, query hits, contacts and
// the per-step events. Nothing here knows Bullet.
//
// Ids are the instance ids of bodies and colliders: positive, unique for the
// life of the world and never reused, so a stale id finds nothing (and the
// world reports it, see PhysicsWorld.h).
#pragma once

#include "host/math/Math.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace Host {

using BodyId = int32_t;
using ColliderId = int32_t;
using JointId = int32_t;
constexpr int32_t kNoId = 0;

// How AddForce reads its vector.
enum class ForceMode {
    Force,          // N, spread over the next step: dv = F / m * dt
    Acceleration,   // m/s^2, mass ignored:          dv = a * dt
    Impulse,        // N*s, at once:                  dv = J / m
    VelocityChange, // m/s, at once, mass ignored:    dv = v
};

// Per-axis freezes, as bit flags.
enum class RigidbodyConstraints : uint32_t {
    None = 0,
    FreezePositionX = 1u << 1,
    FreezePositionY = 1u << 2,
    FreezePositionZ = 1u << 3,
    FreezeRotationX = 1u << 4,
    FreezeRotationY = 1u << 5,
    FreezeRotationZ = 1u << 6,
    FreezePosition = (1u << 1) | (1u << 2) | (1u << 3),
    FreezeRotation = (1u << 4) | (1u << 5) | (1u << 6),
    FreezeAll = FreezePosition | FreezeRotation,
};
inline RigidbodyConstraints operator|(RigidbodyConstraints a, RigidbodyConstraints b) {
    return static_cast<RigidbodyConstraints>(static_cast<uint32_t>(a) | static_cast<uint32_t>(b));
}
inline bool HasFlag(RigidbodyConstraints set, RigidbodyConstraints flag) {
    return (static_cast<uint32_t>(set) & static_cast<uint32_t>(flag)) == static_cast<uint32_t>(flag);
}

// How a body's object is shown between fixed steps: at the last step's pose
// (None), between the last two steps' poses, one step behind (Interpolate),
// or ahead of the last step by its velocity (Extrapolate).
enum class RigidbodyInterpolation { None, Interpolate, Extrapolate };

// Whether a query sees trigger colliders; UseGlobal follows the world's
// queries-hit-triggers setting.
enum class QueryTriggerInteraction { Ignore, Collide, UseGlobal };

enum class ColliderShape { Box, Sphere, Capsule, Mesh };

struct Pose {
    Vector3 position{0.0f};
    Quaternion rotation = IdentityQuaternion();
};

struct PhysicsMaterial {
    float friction = 0.6f;
    float bounciness = 0.0f;

    template <class V>
    void Fields(V& v) {
        v("friction", friction);
        v("bounciness", bounciness);
    }
};

struct RaycastHit {
    ColliderId collider = kNoId;
    BodyId body = kNoId; // the body the collider is attached to, or none
    Vector3 point{0.0f};
    Vector3 normal{0.0f};
    float distance = 0.0f;
    bool isTrigger = false;
};

struct ContactPoint {
    Vector3 point{0.0f};     // halfway between the two surfaces
    Vector3 normal{0.0f};    // out of the other collider, towards this one
    float separation = 0.0f; // negative while the two overlap
};

// The points of one touching pair: at most four, as a contact manifold holds,
// kept inline so that copying a collision (into the game's event records)
// never allocates. Points past the fourth are dropped.
class ContactPoints {
public:
    static constexpr size_t kCapacity = 4;

    size_t size() const { return _count; }
    bool empty() const { return _count == 0; }
    const ContactPoint& operator[](size_t i) const { return _points[i]; }
    ContactPoint& operator[](size_t i) { return _points[i]; }
    const ContactPoint& front() const { return _points[0]; }
    const ContactPoint* begin() const { return _points.data(); }
    const ContactPoint* end() const { return _points.data() + _count; }
    ContactPoint* begin() { return _points.data(); }
    ContactPoint* end() { return _points.data() + _count; }

    void clear() { _count = 0; }
    void push_back(const ContactPoint& p) {
        if (_count < kCapacity) _points[_count++] = p;
    }
    template <class It>
    void assign(It first, It last) {
        clear();
        for (; first != last; ++first) push_back(*first);
    }

private:
    std::array<ContactPoint, kCapacity> _points{};
    size_t _count = 0;
};

// The collision as one side sees it. Sign convention:
// - every normal points from `collider` (the other side) towards this side;
// - relativeVelocity = velocity of the other side - velocity of this side,
//   both taken at the start of the step (before the solver stops them).
// So a hit this side receives has dot(normal, relativeVelocity) > 0.
struct Collision {
    ColliderId collider = kNoId; // the other collider
    BodyId body = kNoId;         // the other collider's body, or none
    ColliderId thisCollider = kNoId;
    ContactPoints contacts; // empty on exit
    Vector3 relativeVelocity{0.0f};
    Vector3 impulse{0.0f}; // total impulse the solver applied, on this side
};

enum class PhysicsEventKind { TriggerEnter, TriggerStay, TriggerExit, CollisionEnter, CollisionExit };

// One pair event of a step. For triggers `a` is the trigger (or the first
// trigger of two), `b` the other collider. For collisions, `collisionA` is
// the record for `a` and `collisionB` the one for `b`.
struct PhysicsEvent {
    PhysicsEventKind kind = PhysicsEventKind::TriggerEnter;
    ColliderId a = kNoId;
    ColliderId b = kNoId;
    Collision collisionA;
    Collision collisionB;
};

} // namespace Host
