#include "host/render/ParticleSystem.h"

#include "host/scene/Scene.h"
#include "host/scene/SceneObject.h"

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
    _stopPending = false;
}

void ParticleSystem::Simulate(float dt) {
    bool finished = false;
    emitter.onStopped = [&finished] { finished = true; };
    emitter.Simulate(dt, GetTransform().LocalToWorldMatrix());
    // The stop waits for the children, so destroying the object cuts no effect short.
    if (finished) _stopPending = true;
    if (!_stopPending || IsAlive(true)) return;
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

} // namespace Host
