// What the contact-modification hook sees: the flagged contact pairs of one
// step, before the solver runs, with setters per contact point.
//
// The host calls the hook on the thread that steps the world (the main
// thread), one batch at a time, between collision detection and the solver;
// nothing else runs in the world meanwhile, so a hook may write its own data
// without locks as long as nothing outside the step touches that data.
//
// Pair orientation: the side with a simulated (non-kinematic) body comes
// first; when both or neither have one, the order is the broadphase's.
#pragma once

#include "host/physics/PhysicsTypes.h"

#include <functional>
#include <span>
#include <vector>

namespace Host {

struct ModifiableContact {
    Vector3 point{0.0f};
    Vector3 normal{0.0f}; // from the second collider towards the first
    float separation = 0.0f;
    float bounciness = 0.0f;
    float staticFriction = 0.0f;
    float dynamicFriction = 0.0f;
    float maxImpulse = 0.0f; // infinity: no cap
    // The relative velocity (first minus second, at the point) the solver
    // aims for; zero is the ordinary contact.
    Vector3 targetVelocity{0.0f};
};

class ModifiableContactPair {
public:
    BodyId bodyInstanceId = kNoId;
    BodyId otherBodyInstanceId = kNoId;
    ColliderId colliderInstanceId = kNoId;
    ColliderId otherColliderInstanceId = kNoId;

    int contactCount() const { return static_cast<int>(contacts.size()); }
    const ModifiableContact& GetContact(int i) const { return contacts.at(i); }
    Vector3 GetPoint(int i) const { return contacts.at(i).point; }
    Vector3 GetNormal(int i) const { return contacts.at(i).normal; }
    float GetSeparation(int i) const { return contacts.at(i).separation; }

    void SetBounciness(int i, float v) { contacts.at(i).bounciness = v; }
    void SetSeparation(int i, float v) { contacts.at(i).separation = v; }
    void SetMaxImpulse(int i, float v) { contacts.at(i).maxImpulse = v; }
    void SetStaticFriction(int i, float v) { contacts.at(i).staticFriction = v; }
    void SetDynamicFriction(int i, float v) { contacts.at(i).dynamicFriction = v; }
    void SetTargetVelocity(int i, const Vector3& v) { contacts.at(i).targetVelocity = v; }

    std::vector<ModifiableContact> contacts;
};

// Bullet has one friction coefficient per point: the dynamic one is used.
using ContactModifyHook = std::function<void(std::span<ModifiableContactPair> pairs)>;

} // namespace Host
