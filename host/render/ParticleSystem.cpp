/*
 * Runs the emitter for a scene object and turns the outcome of a step into messages. Simulate
 * lends the emitter its callbacks, steps it, reports the hits gathered in _collisions, and then
 * settles the stop, which waits in _stopPending until this system and those below have died out.
 * The hits stay until the next Simulate or its equal, so a receiver can fetch them with
 * GetCollisionEvents.
 */
#include "host/render/ParticleSystem.h"

#include "host/scene/Scene.h"
#include "host/scene/SceneObject.h"

#include <algorithm>

namespace Host {

template <class F>
void ParticleSystem::ForEach(bool withChildren, F&& f) {
    if (!withChildren) {
        f(*this);
        return;
    }
    for (ParticleSystem* system : Object().GetBehavioursInChildren<ParticleSystem>(true)) f(*system);
}

void ParticleSystem::Play(bool withChildren) {
    ForEach(withChildren, [](ParticleSystem& s) { s.emitter.Play(); });
}
void ParticleSystem::Stop(bool withChildren, bool clear) {
    ForEach(withChildren, [clear](ParticleSystem& s) { s.emitter.Stop(clear); });
}
void ParticleSystem::Pause(bool withChildren) {
    ForEach(withChildren, [](ParticleSystem& s) { s.emitter.Pause(); });
}
void ParticleSystem::Clear(bool withChildren) {
    ForEach(withChildren, [](ParticleSystem& s) { s.emitter.Clear(); });
}

bool ParticleSystem::IsAlive(bool withChildren) const {
    if (!withChildren) return emitter.IsAlive();
    return Object().FindBehaviourInChildren<ParticleSystem>(
               true, [](const ParticleSystem& system) { return system.emitter.IsAlive(); }) != nullptr;
}

void ParticleSystem::OnEnable() {
    if (emitter.playOnAwake) emitter.Play();
}

void ParticleSystem::OnDisable() {
    // A deactivated effect leaves nothing behind and reports nothing.
    emitter.Reset();
    // Otherwise a stop still waiting for the children would run its action after the object is
    // enabled again.
    _stopPending = false;
}

void ParticleSystem::Simulate(float dt) {
    bool finished = false;
    // Only notes the end, so the stop action runs once the emitter is done with its step. It
    // refers to a local and is replaced at the start of each step.
    emitter.onStopped = [&finished] { finished = true; };
    _collisions.clear();
    const Matrix4x4 localToWorld = GetTransform().LocalToWorldMatrix();
    const IParticleCollisionWorld* world = emitter.collision ? IParticleCollisionWorld::Find(GetScene()) : nullptr;
    // Outside the block: the test below runs during the emitter's step.
    const bool local = emitter.simulationSpace == ParticleSimulationSpace::Local;
    if (world) {
        emitter.collide = [&](Particle& p, const Vector3& before) {
            // Both ends go through the current matrix, so for local particles only their own
            // motion is tested, not that of the object.
            const Vector3 from = local ? Vector3(localToWorld * Vector4(before, 1.0f)) : before;
            const Vector3 to = local ? Vector3(localToWorld * Vector4(p.position, 1.0f)) : p.position;
            ParticleCollisionEvent hit;
            if (!world->Linecast(from, to, emitter.collisionMask, hit)) return false;
            _collisions.push_back(hit);
            return true;
        };
    }
    emitter.Simulate(dt, localToWorld);
    // The test captures locals of this call by reference, so it must not outlast them.
    emitter.collide = nullptr;
    // Comes before the stop, so the hit that ended the last particle is still reported before the
    // object is disabled or destroyed.
    if (!_collisions.empty()) ReportCollisions();
    // The stop waits for the children, so destroying the object cuts no effect short.
    if (finished) _stopPending = true;
    // Asked again on each step, as the children may outlive this emitter by many.
    if (!_stopPending || IsAlive(true)) return;
    // Cleared first, so one finish runs the hook and the action once.
    _stopPending = false;
    if (onStopped) onStopped();
    switch (stopAction) {
    case ParticleStopAction::None:
        break;
    case ParticleStopAction::Disable:
        Object().SetActive(false);
        break;
    case ParticleStopAction::Destroy:
        GetScene().Destroy(Object());
        break;
    case ParticleStopAction::Callback:
        Object().SendMessage("OnParticleSystemStopped");
        break;
    }
}

void ParticleSystem::ReportCollisions() {
    // Hits on A, B, A leave A, B here: each receiver hears two calls, while all three events stay
    // in _collisions.
    _hitObjects.clear();
    for (const ParticleCollisionEvent& event : _collisions)
        if (std::find(_hitObjects.begin(), _hitObjects.end(), event.colliderObject) == _hitObjects.end())
            _hitObjects.push_back(event.colliderObject);
    // A copy: a receiver may add or remove behaviours.
    std::vector<Behaviour*> receivers;
    for (const auto& b : Object().Behaviours()) receivers.push_back(b.get());
    for (const ObjectHandle& other : _hitObjects)
        for (Behaviour* b : receivers) {
            // Read just before each call, because an earlier receiver may have disabled or
            // destroyed this one.
            if (!b->Enabled() || b->IsPendingDestroy()) continue;
            GetScene().Invoke(*b, "OnParticleCollision", [b, other] { b->OnParticleCollision(other); });
        }
}

// Does not clear `out`, so a reused vector keeps its older entries in front.
int ParticleSystem::GetCollisionEvents(ObjectHandle other, std::vector<ParticleCollisionEvent>& out) const {
    int count = 0;
    for (const ParticleCollisionEvent& event : _collisions)
        if (event.colliderObject == other) {
            out.push_back(event);
            ++count;
        }
    return count;
}

} // namespace Host
