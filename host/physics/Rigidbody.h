// A rigid body on a scene object. Colliders on the object and its children
// (up to the next Rigidbody below) move with it. Designer fields: "mass",
// "drag", "angularDrag", "useGravity", "isKinematic", "constraints" (the
// RigidbodyConstraints bits as a number), "interpolation" ("None",
// "Interpolate", "Extrapolate"), "solverIterations".
//
// The body exists in the physics world while the behaviour is enabled and
// its object active; values set meanwhile are kept and applied when it
// (re)appears. Velocities are in world space; angular ones in radians/s.
#pragma once

#include "host/physics/PhysicsTypes.h"
#include "host/scene/Behaviour.h"

namespace Host {

template <>
struct EnumNames<RigidbodyInterpolation> {
    static constexpr EnumName<RigidbodyInterpolation> Values[] = {{RigidbodyInterpolation::None, "None"},
                                                                  {RigidbodyInterpolation::Interpolate, "Interpolate"},
                                                                  {RigidbodyInterpolation::Extrapolate, "Extrapolate"}};
};

class PhysicsScene;
class PhysicsWorld;

class Rigidbody : public Behaviour {
public:
    Rigidbody() = default;
    Rigidbody(const Rigidbody& other);

    template <class V>
    void Fields(V& v) {
        v("mass", _mass);
        v("drag", _drag);
        v("angularDrag", _angularDrag);
        v("useGravity", _useGravity);
        v("isKinematic", _isKinematic);
        v("constraints", _constraints);
        v("interpolation", _interpolation);
        v("solverIterations", _solverIterations);
    }

    // The world id (this behaviour's InstanceId()) while in the world, else kNoId.
    BodyId Id() const { return _inWorld ? InstanceId() : kNoId; }
    bool InWorld() const { return _inWorld; }

    float Mass() const { return _mass; }
    void SetMass(float mass);
    bool IsKinematic() const { return _isKinematic; }
    void SetKinematic(bool kinematic);
    bool UseGravity() const { return _useGravity; }
    void SetUseGravity(bool on);
    bool DetectCollisions() const { return _detectCollisions; }
    void SetDetectCollisions(bool on);
    float Drag() const { return _drag; }
    void SetDrag(float drag);
    float AngularDrag() const { return _angularDrag; }
    void SetAngularDrag(float drag);
    RigidbodyConstraints Constraints() const { return static_cast<RigidbodyConstraints>(_constraints); }
    void SetConstraints(RigidbodyConstraints constraints);
    // The object's pose between fixed steps; the body itself moves by steps.
    RigidbodyInterpolation Interpolation() const { return _interpolation; }
    void SetInterpolation(RigidbodyInterpolation interpolation);
    // The solver passes this body asks for. The world's solver takes all its
    // bodies together with one count of its own, so this is kept as the
    // body's request; values below 1 are taken as 1.
    int SolverIterations() const { return _solverIterations; }
    void SetSolverIterations(int iterations) { _solverIterations = iterations < 1 ? 1 : iterations; }

    // In the object's frame; the object's origin unless set.
    Vector3 CenterOfMass() const { return _centerOfMass; }
    void SetCenterOfMass(const Vector3& local);
    Vector3 WorldCenterOfMass() const;

    Vector3 Velocity() const;
    void SetVelocity(const Vector3& v);
    Vector3 AngularVelocity() const;
    void SetAngularVelocity(const Vector3& w);
    // The body's pose; out of the step (PhysicsWorld::InStep) its object's.
    Vector3 Position() const;
    Quaternion Rotation() const;
    // Teleports body and object.
    void SetPositionAndRotation(const Vector3& position, const Quaternion& rotation);
    // Kinematic: moves there during the next step, pushing what is in the way.
    void MovePosition(const Vector3& position);
    void MoveRotation(const Quaternion& rotation);

    bool IsSleeping() const;
    void Sleep();
    void WakeUp();
    void AddForce(const Vector3& force, ForceMode mode = ForceMode::Force);
    void AddForceAtPosition(const Vector3& force, const Vector3& position, ForceMode mode = ForceMode::Force);
    void AddTorque(const Vector3& torque, ForceMode mode = ForceMode::Force);
    void AddExplosionForce(float explosionForce, const Vector3& centre, float radius, float upwardsModifier = 0.0f,
                           ForceMode mode = ForceMode::Force);

    void OnEnable() override;
    void OnDisable() override;

private:
    friend class PhysicsScene;
    PhysicsWorld* World() const;
    void Push();

    PhysicsScene* _physics = nullptr;
    bool _inWorld = false;
    bool _dormant = false; // out of the step: not synced, where its object is
    float _mass = 1.0f;
    float _drag = 0.0f;
    float _angularDrag = 0.05f;
    bool _useGravity = true;
    bool _isKinematic = false;
    bool _detectCollisions = true;
    int _constraints = 0;
    RigidbodyInterpolation _interpolation = RigidbodyInterpolation::None;
    int _solverIterations = 6;
    // The poses of the last two steps, which an interpolated object is shown between.
    Pose _stepFrom, _stepTo;
    bool _hasStep = false;
    Vector3 _centerOfMass{0.0f};
    Vector3 _velocity{0.0f}; // kept while out of the world
    Vector3 _angularVelocity{0.0f};
    // The pose last exchanged with the world, to tell script moves apart.
    Vector3 _syncedPosition{0.0f};
    Quaternion _syncedRotation = IdentityQuaternion();
};

} // namespace Host
