/*
 * Runs the physics world in step with a scene. Behaviours register themselves here; each fixed
 * step then copies changed object poses into the world, steps it, copies body poses back and hands
 * the events to behaviours. The _synced values on bodies and colliders hold what both sides last
 * agreed on, and a difference from them is how a script's move is recognised, so code that moves a
 * body's object from here must update them too. Between steps, interpolated bodies are moved for
 * display only. Colliders that leave are remembered until their last events are told.
 */
#include "host/physics/PhysicsScene.h"

#include "host/log/Log.h"
#include "host/physics/CharacterJoint.h"
#include "host/physics/Collider.h"
#include "host/physics/PhysicsParticleCollisions.h"
#include "host/physics/Rigidbody.h"
#include "host/physics/WheelCollider.h"
#include "host/scene/Engine.h"
#include "host/scene/Scene.h"
#include "host/scene/SceneObject.h"

#include <algorithm>
#include <map>
#include <span>

namespace Host {

namespace {

// Which physics belongs to which scene; main thread only.
std::map<const Scene*, PhysicsScene*>& Bound() {
    // Created on first use, so it does not depend on the order in which statics of other files are
    // set up.
    static std::map<const Scene*, PhysicsScene*> bound;
    return bound;
}

bool Near(const Vector3& a, const Vector3& b) { return glm::all(glm::lessThanEqual(glm::abs(a - b), Vector3(1e-6f))); }
// q and -q are the same rotation, hence the absolute value of the dot product.
bool Near(const Quaternion& a, const Quaternion& b) { return std::abs(glm::dot(a, b)) >= 1.0f - 1e-7f; }

} // namespace

PhysicsScene::PhysicsScene(Engine& engine) : _engine(engine), _scene(&engine.GetScene()) {
    // Thrown before anything is bound or added to the engine, so the physics already bound to the
    // scene is left as it was.
    if (Bound().count(_scene)) throw std::logic_error("Physics: the scene already has a physics world");
    Bound()[_scene] = this;
    _particleCollisions = std::make_unique<PhysicsParticleCollisions>(*this);
    IParticleCollisionWorld::Bind(*_scene, _particleCollisions.get());
    _world.SetFixedDeltaTime(engine.GetTime().FixedDeltaTime());
    _world.SetDormancyListener([this](BodyId id, bool dormant) { Dormancy(id, dormant); });
    // The engine keeps these after this is gone: they look through _self.
    std::shared_ptr<PhysicsScene*> self = _self;
    engine.AddStage(FramePhase::Simulate, "physics", [self](Engine&) {
        if (*self) (*self)->Simulate();
    });
    engine.AddStage(FramePhase::Interpolate, "physics interpolation", [self](Engine&) {
        if (*self) (*self)->ShowInterpolated();
    });
    engine.AddSummaryProvider([self](std::vector<std::string>& lines) {
        if (*self) lines.push_back((*self)->SummaryLine());
    });
}

// The scene may be gone already: touch no handle here. Behaviours that
// outlive this find it unbound (IsBound) and leave it alone.
PhysicsScene::~PhysicsScene() {
    *_self = nullptr;
    Bound().erase(_scene);
    // Takes away only its own binding; if another collision world has been bound to the scene
    // since, that one stays.
    if (IParticleCollisionWorld::Find(*_scene) == _particleCollisions.get())
        IParticleCollisionWorld::Bind(*_scene, nullptr);
}

bool PhysicsScene::IsBound(const Scene& scene, const PhysicsScene* physics) {
    // Without the null test, a null pointer would count as bound to a scene that has no physics.
    // The pointer is compared but never followed, so a stale one can be asked about.
    return physics && Find(scene) == physics;
}

PhysicsScene* PhysicsScene::Find(const Scene& scene) {
    auto it = Bound().find(&scene);
    return it == Bound().end() ? nullptr : it->second;
}

Collider* PhysicsScene::GetCollider(ColliderId id) const {
    // Registered colliders come first; _departed has entries only while Deliver runs, which lets
    // callbacks look up the collider whose exit they are told of.
    if (auto it = _colliders.find(id); it != _colliders.end()) return it->second.Get();
    auto d = _departed.find(id);
    return d == _departed.end() ? nullptr : d->second.collider.Get();
}

Rigidbody* PhysicsScene::GetRigidbody(BodyId id) const {
    auto it = _bodies.find(id);
    return it == _bodies.end() ? nullptr : it->second.Get();
}

SceneObject* PhysicsScene::GetColliderObject(ColliderId id) const {
    Collider* c = GetCollider(id);
    return c ? &c->Object() : nullptr;
}

namespace {
template <class T>
ComponentHandle<T> HandleOf(const T& behaviour) {
    // Rebuilds the general handle as a typed one with the same scene, index and generation, so
    // that the wheel and joint lists can find and erase a behaviour by comparing handles.
    ComponentHandle<Behaviour> h = behaviour.Handle();
    return ComponentHandle<T>(h.GetScene(), h.Index(), h.Generation());
}
} // namespace

void PhysicsScene::Register(Collider& collider) {
    ColliderId id = collider.InstanceId();
    // A collider that comes back before the next step is live again and must not be told as one
    // that left.
    _leaving.erase(id);
    // The ordered list grows only when the map took a new id, so registering twice does not sync a
    // collider twice.
    if (_colliders.emplace(id, Registered<Collider>(collider)).second)
        _colliderOrder.push_back({id, Registered<Collider>(collider)});
}

void PhysicsScene::Unregister(Collider& collider) {
    ColliderId id = collider.InstanceId();
    Departed& d = _leaving[id];
    d.collider = Registered<Collider>(collider);
    d.bodyObject = {};
    // The attached body can be asked only while the world still has the collider, and found only
    // while that body is registered. Otherwise bodyObject stays empty and just the collider's own
    // object is told.
    if (_world.ColliderExists(id))
        if (Rigidbody* rb = GetRigidbody(_world.GetAttachedBody(id))) d.bodyObject = rb->Object().Handle();
    _colliders.erase(id);
    std::erase_if(_colliderOrder, [id](const ColliderEntry& entry) { return entry.id == id; });
}

namespace {
int Depth(const SceneObject& object) {
    int depth = 0;
    for (const SceneObject* p = object.Parent(); p; p = p->Parent()) ++depth;
    return depth;
}
} // namespace

void PhysicsScene::Register(Rigidbody& body) {
    BodyId id = body.InstanceId();
    if (!_bodies.emplace(id, Registered<Rigidbody>(body)).second) return;
    // Shallower objects first, so a body's pose is written after the bodies
    // above it have moved it along.
    const int depth = Depth(body.Object());
    auto at = std::find_if(_bodyOrder.begin(), _bodyOrder.end(), [&](const BodyEntry& other) {
        const Rigidbody* b = other.body.Get();
        return b && Depth(b->Object()) > depth;
    });
    // Goes in before the first deeper body, so equals keep registration order: with depths 0, 1,
    // 2, a new body of depth 1 lands between the 1 and the 2. If none is deeper, it goes last.
    _bodyOrder.insert(at, {id, Registered<Rigidbody>(body)});
}

void PhysicsScene::Unregister(Rigidbody& body) {
    BodyId id = body.InstanceId();
    _bodies.erase(id);
    std::erase_if(_bodyOrder, [id](const BodyEntry& entry) { return entry.id == id; });
}

// Called by the world through the listener set in the constructor. Going out only sets the flag
// that makes SyncIn pass the body over; coming back aligns the world with the object.
void PhysicsScene::Dormancy(BodyId id, bool dormant) {
    Rigidbody* b = GetRigidbody(id);
    if (!b) return;
    b->_dormant = dormant;
    if (dormant) return;
    // Not synced while out: it comes in where its object is now, at rest.
    const Transform& t = b->GetTransform();
    b->_syncedPosition = t.Position();
    b->_syncedRotation = t.Rotation();
    // Steps from before the pause must not be blended with the next one.
    b->_hasStep = false;
    _world.SetBodyPose(id, {b->_syncedPosition, b->_syncedRotation});
}

void PhysicsScene::Simulate() {
    float dt = _engine.GetTime().FixedDeltaTime();
    if (dt != _world.FixedDeltaTime()) _world.SetFixedDeltaTime(dt);
    // The order matters: wheels and the step must see the scripts' latest moves, and callbacks run
    // last so that they see objects at the poses just computed.
    SyncIn();
    StepWheels(dt);
    _world.Step();
    SyncOut();
    Deliver();
}

void PhysicsScene::Register(WheelCollider& wheel) {
    ComponentHandle<WheelCollider> h = HandleOf(wheel);
    if (std::find(_wheels.begin(), _wheels.end(), h) == _wheels.end()) _wheels.push_back(h);
}

void PhysicsScene::Unregister(WheelCollider& wheel) { std::erase(_wheels, HandleOf(wheel)); }

void PhysicsScene::Register(CharacterJoint& joint) {
    ComponentHandle<CharacterJoint> h = HandleOf(joint);
    if (std::find(_joints.begin(), _joints.end(), h) == _joints.end()) _joints.push_back(h);
    // Makes the next SyncIn go through the joints again. Unregister need not do this, since
    // removing a joint leaves none to be made.
    _jointsMade = false;
}

void PhysicsScene::Unregister(CharacterJoint& joint) { std::erase(_joints, HandleOf(joint)); }

void PhysicsScene::StepWheels(float dt) {
    if (_wheels.empty()) return;
    // After this every handle left resolves, so the list passed on holds no null. The raw pointers
    // are gathered anew each step because a wheel may be gone by the next.
    std::erase_if(_wheels, [](const ComponentHandle<WheelCollider>& h) { return !h.Get(); });
    _liveWheels.clear();
    for (const auto& h : _wheels) _liveWheels.push_back(h.Get());
    WheelCollider::StepWheels(_world, _liveWheels, dt, _wheelScratch);
}

void PhysicsScene::SyncIn() {
    for (const auto& [id, handle] : _bodyOrder) {
        Rigidbody* b = handle.Get();
        if (!b || !b->_inWorld || b->_dormant) continue; // a dormant body is placed when it wakes
        Transform& t = b->GetTransform();
        Vector3 p = t.Position();
        Quaternion q = t.Rotation();
        // Compared with the last synced pose, not the last seen one, so a slow drift adds up until
        // it passes the tolerance and is sent.
        if (Near(p, b->_syncedPosition) && Near(q, b->_syncedRotation)) continue;
        b->_hasStep = false; // moved by a script: not blended from the steps before
        if (b->_isKinematic)
            _world.MoveBody(id, {p, q});
        else
            _world.SetBodyPose(id, {p, q});
        b->_syncedPosition = p;
        b->_syncedRotation = q;
    }
    for (const auto& [id, handle] : _colliderOrder) {
        Collider* c = handle.Get();
        if (!c || !c->_inWorld) continue;
        SceneObject& object = c->Object();
        if (object.Layer() != c->_syncedLayer) {
            c->_syncedLayer = object.Layer();
            _world.SetLayer(id, c->_syncedLayer);
        }
        Vector3 scale = object.GetTransform().LossyScale();
        if (!Near(scale, c->_syncedScale)) {
            c->_syncedScale = scale;
            _world.SetColliderScale(id, scale);
        }
        Pose pose;
        BodyId body = _world.GetAttachedBody(id);
        Rigidbody* rb = GetRigidbody(body);
        // On a body the pose is relative to that body, so a moving body does not make its
        // colliders resync. Without a registered body, the object's world pose is used.
        if (rb)
            pose = c->LocalPoseTo(*rb);
        else
            pose = {object.GetTransform().Position(), object.GetTransform().Rotation()};
        if (!Near(pose.position, c->_syncedPose.position) || !Near(pose.rotation, c->_syncedPose.rotation)) {
            c->_syncedPose = pose;
            _world.SetColliderPose(id, pose);
        }
    }
    // Once all are made they stay until one ends or another comes.
    if (_jointsMade && _world.EndedJointCount() == _endedJointsSeen) return;
    // Read before the joints are refreshed, so one that ends later, even during the refresh,
    // changes the count and causes another look.
    _endedJointsSeen = _world.EndedJointCount();
    _jointsMade = true;
    // Refresh stands left of && so that it runs for each live joint even after one has failed. A
    // single failure leaves the flag false and the whole list is tried again next step.
    for (const ComponentHandle<CharacterJoint>& h : _joints)
        if (CharacterJoint* joint = h.Get()) _jointsMade = joint->Refresh(_world) && _jointsMade;
}

// Kinematic bodies are left out: their objects lead and the world follows.
void PhysicsScene::SyncOut() {
    for (const auto& [id, handle] : _bodyOrder) {
        Rigidbody* b = handle.Get();
        if (!b || !b->_inWorld || b->_isKinematic) continue;
        Pose pose = _world.GetBodyPose(id);
        Transform& t = b->GetTransform();
        if (b->_interpolation != RigidbodyInterpolation::None) {
            // The previous target becomes the new start. On the first step after a reset both ends
            // are the same pose, so the object does not slide in from an old place.
            b->_stepFrom = b->_hasStep ? b->_stepTo : pose;
            b->_stepTo = pose;
            b->_hasStep = true;
            continue; // shown once the frame's steps are done
        }
        // A body under another one that moved was carried off with its
        // object even when it did not move itself: it is put back too, before
        // the next step would take the carried object for a script's move.
        if (Near(pose.position, b->_syncedPosition) && Near(pose.rotation, b->_syncedRotation) &&
            Near(t.Position(), b->_syncedPosition) && Near(t.Rotation(), b->_syncedRotation))
            continue;
        t.SetPositionAndRotation(pose.position, pose.rotation);
        // Read back from the transform rather than copied from the pose, so that any rounding on
        // the way through parent transforms is not taken for a script's move by the next SyncIn.
        b->_syncedPosition = t.Position();
        b->_syncedRotation = t.Rotation();
    }
}

void PhysicsScene::ShowInterpolated() {
    const Time& time = _engine.GetTime();
    const float step = _world.FixedDeltaTime();
    const float ahead = static_cast<float>(time.FixedStepRemainder());
    // With a step of 0.02 and 0.005 left over, blend is 0.25: a quarter of the way from the last
    // pose but one to the last. A step length of zero gives 1, the latest pose, without dividing.
    const float blend = step > 0.0f ? std::clamp(ahead / step, 0.0f, 1.0f) : 1.0f;
    for (const auto& [id, handle] : _bodyOrder) {
        Rigidbody* b = handle.Get();
        if (!b || !b->_inWorld || b->_isKinematic || !b->_hasStep) continue;
        Transform& t = b->GetTransform();
        // Moved by a script since it was last shown: the next step takes the move.
        if (!Near(t.Position(), b->_syncedPosition) || !Near(t.Rotation(), b->_syncedRotation)) continue;
        Pose shown;
        if (b->_interpolation == RigidbodyInterpolation::Interpolate) {
            shown.position = glm::mix(b->_stepFrom.position, b->_stepTo.position, blend);
            shown.rotation = glm::slerp(b->_stepFrom.rotation, b->_stepTo.rotation, blend);
        } else if (b->_interpolation == RigidbodyInterpolation::Extrapolate) {
            // At a velocity of 4 along x and 0.005 ahead, the object is shown 0.02 past the step's
            // pose.
            shown.position = b->_stepTo.position + _world.GetVelocity(id) * ahead;
            // Angular velocity times time is a rotation vector: its length is the angle, its
            // direction the axis. Below 1e-6 the axis cannot be had by division, and the step's
            // rotation is used as it is.
            const Vector3 spin = _world.GetAngularVelocity(id) * ahead;
            const float angle = glm::length(spin);
            shown.rotation = angle > 1e-6f ? glm::normalize(glm::angleAxis(angle, spin / angle) * b->_stepTo.rotation)
                                           : b->_stepTo.rotation;
        } else {
            continue;
        }
        t.SetPositionAndRotation(shown.position, shown.rotation);
        // The shown pose is recorded as synced, so SyncIn does not send it to the world. The world
        // keeps its own pose, and display never feeds back into the simulation.
        b->_syncedPosition = t.Position();
        b->_syncedRotation = t.Rotation();
    }
}

void PhysicsScene::Deliver() {
    // Events are copied: callbacks may destroy colliders or step nothing else.
    // The copy and the call lists keep their storage from step to step:
    // slots are overwritten, never destroyed, so their contact lists stay.
    const std::vector<PhysicsEvent>& stepEvents = _world.StepEvents();
    // Only ever grows; slots past this step's count may hold older events, so the span below
    // covers just the current ones.
    if (_delivering.size() < stepEvents.size()) _delivering.resize(stepEvents.size());
    std::copy(stepEvents.begin(), stepEvents.end(), _delivering.begin());
    const std::span<const PhysicsEvent> events(_delivering.data(), stepEvents.size());
    // Those that leave during the callbacks are told with the next step.
    _departed.swap(_leaving);
    // The objects to tell; true for a collider that left the world.
    auto targets = [&](ColliderId id, SceneObject* out[2]) {
        out[0] = out[1] = nullptr;
        if (auto it = _colliders.find(id); it != _colliders.end()) {
            Collider* c = it->second.Get();
            if (!c) return false;
            out[0] = &c->Object();
            if (Rigidbody* rb = GetRigidbody(_world.GetAttachedBody(id)); rb && &rb->Object() != out[0])
                out[1] = &rb->Object();
            return c->_parked; // switched off: told like one that left
        }
        auto d = _departed.find(id);
        if (d == _departed.end()) return false;
        Collider* c = d->second.collider.Get();
        out[0] = c ? &c->Object() : nullptr;
        if (SceneObject* body = d->second.bodyObject.Get(); body != out[0]) out[1] = body;
        return true;
    };
    auto each = [&](ColliderId id, const char* name, auto&& call) {
        SceneObject* objects[2];
        bool departed = targets(id, objects);
        for (SceneObject* object : objects) {
            // Objects of a departed or switched-off collider are told even when inactive, as long
            // as they are not being destroyed. For other colliders the object must be active.
            if (!object || (departed ? object->IsPendingDestroy() : !object->ActiveInHierarchy())) continue;
            std::vector<Behaviour*>& list = _callList;
            list.clear();
            // A copy of the list, because a callback may add or remove behaviours on the object
            // being walked.
            for (const auto& b : object->Behaviours()) list.push_back(b.get());
            // Awake and pending destroy are tested just before each call, so a behaviour destroyed
            // by an earlier callback is passed over.
            for (Behaviour* b : list)
                if (b->IsAwake() && !b->IsPendingDestroy()) _scene->Invoke(*b, name, [&] { call(*b); });
        }
    };
    // Targets are looked up anew for each event, so earlier callbacks in this loop affect who is
    // told later.
    for (const PhysicsEvent& e : events) {
        switch (e.kind) {
        case PhysicsEventKind::TriggerEnter:
            // For triggers each side is given the other's id; for collisions, further down, each
            // side is given its own record.
            each(e.a, "OnTriggerEnter", [&](Behaviour& b) { b.OnTriggerEnter(e.b); });
            each(e.b, "OnTriggerEnter", [&](Behaviour& b) { b.OnTriggerEnter(e.a); });
            break;
        case PhysicsEventKind::TriggerStay:
            each(e.a, "OnTriggerStay", [&](Behaviour& b) { b.OnTriggerStay(e.b); });
            each(e.b, "OnTriggerStay", [&](Behaviour& b) { b.OnTriggerStay(e.a); });
            break;
        case PhysicsEventKind::TriggerExit:
            each(e.a, "OnTriggerExit", [&](Behaviour& b) { b.OnTriggerExit(e.b); });
            each(e.b, "OnTriggerExit", [&](Behaviour& b) { b.OnTriggerExit(e.a); });
            break;
        case PhysicsEventKind::CollisionEnter:
            each(e.a, "OnCollisionEnter", [&](Behaviour& b) { b.OnCollisionEnter(e.collisionA); });
            each(e.b, "OnCollisionEnter", [&](Behaviour& b) { b.OnCollisionEnter(e.collisionB); });
            break;
        case PhysicsEventKind::CollisionExit:
            each(e.a, "OnCollisionExit", [&](Behaviour& b) { b.OnCollisionExit(e.collisionA); });
            each(e.b, "OnCollisionExit", [&](Behaviour& b) { b.OnCollisionExit(e.collisionB); });
            break;
        }
    }
    // From here on GetCollider no longer finds the colliders that left.
    _departed.clear();
}

std::string PhysicsScene::SummaryLine() const {
    int kinematic = 0, simulated = 0, resting = 0;
    std::string moving;
    for (const auto& [id, handle] : _bodyOrder) {
        // A body may be registered without being in the world; it is not counted, and the queries
        // below are not asked about it.
        if (!_world.BodyExists(id)) continue;
        if (_world.IsKinematic(id)) {
            ++kinematic;
            continue;
        }
        ++simulated;
        bool still = glm::length(_world.GetVelocity(id)) < 0.01f && glm::length(_world.GetAngularVelocity(id)) < 0.01f;
        // At rest is a part of simulated, not a separate group: five dynamic bodies with one
        // moving read as 5 simulated, 4 at rest, and the moving one is named at the end.
        if (_world.IsSleeping(id) || still) {
            ++resting;
        } else if (Rigidbody* b = handle.Get()) {
            moving += (moving.empty() ? "" : ", ") + b->Object().Name();
        }
    }
    std::string line = "Physics: " + std::to_string(simulated) + " simulated bodies, " + std::to_string(resting) +
                       " at rest, " + std::to_string(kinematic) + " kinematic, " + std::to_string(_world.StepCount()) +
                       " steps";
    if (!moving.empty()) line += " (moving: " + moving + ")";
    return line;
}

} // namespace Host
