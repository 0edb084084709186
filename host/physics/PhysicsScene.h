// Binds a PhysicsWorld to a Scene and an Engine: Rigidbody and Collider
// behaviours register here, the world is stepped as the engine's Simulate
// stage, and trigger/collision events reach the behaviours.
//
// One fixed step (run by the engine after the behaviours' FixedUpdate):
//   1. the step length follows Time::FixedDeltaTime();
//   2. poses, scales and layers of scene objects go into the world (static
//      colliders move, kinematic bodies move with velocity, dynamic bodies
//      that scripts moved are teleported; bodies out of the step, see
//      PhysicsWorld::InStep, are left alone and teleported, at rest, to
//      their objects when they come back);
//      then the character joints whose bodies are both in are made (looked
//      at only while one is not made or after one has ended);
//   3. the wheel colliders push their bodies (WheelCollider.h);
//   4. the world steps (contact hooks run inside, on this thread);
//   5. dynamic bodies write their poses back to their objects;
//   6. the step's events are delivered: OnTrigger* to the behaviours of both
//      colliders' objects (and of their bodies' objects when those differ),
//      with the other collider's id; OnCollision* likewise with each side's
//      own record (see Collision in PhysicsTypes.h for the signs). A collider
//      that left the world or was switched off since the last step has its
//      pairs' exits delivered to both sides, its own even when its object is
//      inactive.
//
// Ids: a collider's or body's world id is its behaviour's InstanceId(), so
// ids in events, query hits and contact pairs are the engine's instance ids.
// Find() is how behaviours reach the physics of their scene. Create it right
// after the engine and keep it for the engine's whole run (its stage is part
// of every frame); it may be destroyed before or after the engine.
#pragma once

#include "host/physics/PhysicsWorld.h"
#include "host/physics/WheelCollider.h"
#include "host/scene/ObjectHandle.h"

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace Host {

class Engine;
class Scene;
class SceneObject;
class Collider;
class Rigidbody;
class WheelCollider;
class CharacterJoint;
class IParticleCollisionWorld;

class PhysicsScene {
public:
    // Adds the "physics" Simulate stage and a summary line to the engine.
    explicit PhysicsScene(Engine& engine);
    ~PhysicsScene();
    PhysicsScene(const PhysicsScene&) = delete;
    PhysicsScene& operator=(const PhysicsScene&) = delete;

    // The physics bound to a scene, or nullptr.
    static PhysicsScene* Find(const Scene& scene);
    // `physics` is (still) the one bound to `scene`.
    static bool IsBound(const Scene& scene, const PhysicsScene* physics);

    PhysicsWorld& World() { return _world; }
    const PhysicsWorld& World() const { return _world; }
    Scene& GetScene() const { return *_scene; }

    // Live behaviours by world id; nullptr once gone. While the exits of a
    // collider that left the world are delivered, it is still found.
    Collider* GetCollider(ColliderId id) const;
    Rigidbody* GetRigidbody(BodyId id) const;
    SceneObject* GetColliderObject(ColliderId id) const;

    // One fixed step as described above (the engine's stage calls it).
    void Simulate();

    // "Physics: 5 simulated bodies, 5 at rest, 2 kinematic, 340 steps", and
    // the names of the simulated bodies still moving. At rest: asleep, or
    // slower than 0.01 (linear and angular).
    std::string SummaryLine() const;

    // Internal: the behaviours register themselves.
    void Register(Collider& collider);
    void Unregister(Collider& collider);
    void Register(Rigidbody& body);
    void Unregister(Rigidbody& body);
    void Register(WheelCollider& wheel);
    void Unregister(WheelCollider& wheel);
    void Register(CharacterJoint& joint);
    void Unregister(CharacterJoint& joint);

private:
    // The world's word that a body left the step or came back.
    void Dormancy(BodyId id, bool dormant);
    void SyncIn();
    void StepWheels(float dt);
    void SyncOut();
    // Puts the objects of interpolated bodies where they are shown between steps.
    void ShowInterpolated();
    void Deliver();

    // A registered behaviour's handle. It was made from a T, and a handle
    // resolves only to the very behaviour it was made from, so it is cast
    // without asking the type (a dynamic_cast for every collider every step).
    template <class T>
    class Registered {
    public:
        Registered() = default;
        explicit Registered(const T& behaviour) : _handle(behaviour.Handle()) {}
        T* Get() const { return static_cast<T*>(_handle.Get()); }

    private:
        ComponentHandle<Behaviour> _handle;
    };

    Engine& _engine;
    Scene* _scene;
    std::shared_ptr<PhysicsScene*> _self = std::make_shared<PhysicsScene*>(this);
    std::unique_ptr<IParticleCollisionWorld> _particleCollisions; // bound to the scene while this lives
    PhysicsWorld _world;
    std::unordered_map<ColliderId, Registered<Collider>> _colliders;
    std::unordered_map<BodyId, Registered<Rigidbody>> _bodies;
    // The registered, in the order they are synced; each with its handle,
    // so the steps' walks look nothing up.
    struct ColliderEntry {
        ColliderId id;
        Registered<Collider> collider;
    };
    struct BodyEntry {
        BodyId id;
        Registered<Rigidbody> body;
    };
    std::vector<ColliderEntry> _colliderOrder; // registration order, for a stable sync
    // A collider that left the world (destroyed, or its object destroyed;
    // one switched off stays registered) and its body's object then: the exits of its pairs come with
    // the next step and still reach them, inactive or not.
    struct Departed {
        Registered<Collider> collider;
        ObjectHandle bodyObject;
    };
    std::unordered_map<ColliderId, Departed> _leaving;   // since the last step
    std::unordered_map<ColliderId, Departed> _departed;  // being told now
    std::vector<PhysicsEvent> _delivering;               // the step's events being told
    std::vector<Behaviour*> _callList;                   // one object's behaviours being told
    std::vector<BodyEntry> _bodyOrder;                   // shallower objects first
    std::vector<ComponentHandle<WheelCollider>> _wheels; // enabled, in registration order
    std::vector<WheelCollider*> _liveWheels;             // the step's, reused
    WheelCollider::StepScratch _wheelScratch;
    std::vector<ComponentHandle<CharacterJoint>> _joints; // enabled, in registration order
    bool _jointsMade = false;                             // each of them had its joint at the last look
    uint64_t _endedJointsSeen = 0;                        // the world's ended joints then
};

} // namespace Host
