/*
 * Polls a playing effect and returns it to its pool once no particles live. Enabling starts the
 * routine when autoPushToPool is set, a message can also start it, and disabling cancels it.
 */
#include "core/pooling/PoolableParticles.h"

#include "host/scene/SceneObject.h"

namespace Kestrine {

Host::ParticleSystem* PoolableParticles::ParticleSystem() {
    // The flag records the lookup even when it found nothing, so later checks do not search again.
    if (!_lookedUp) {
        _lookedUp = true;
        m_ParticleSystem = Object().GetHandle<Host::ParticleSystem>();
    }
    return m_ParticleSystem.Get();
}

void PoolableParticles::PushToPoolWhenNoParticlesAlive() {
    // Stopping the earlier routine keeps a single check running; a repeated call restarts the
    // wait.
    StopRoutine(_check);
    _check = StartRoutine(CheckRoutine());
}

Host::Routine PoolableParticles::CheckRoutine() {
    for (;;) {
        // The wait precedes the test: particles gone after 1.2 s are noticed at about 1.5 s.
        co_await Host::RealSeconds{CheckCooldown};
        Host::ParticleSystem* system = ParticleSystem();
        if (system == nullptr || !system->IsAlive(true)) break; // nothing left to show
    }
    PushToPool();
}

void PoolableParticles::OnEnable() {
    if (autoPushToPool) PushToPoolWhenNoParticlesAlive();
}

void PoolableParticles::OnDisable() {
    // Routines only pause while inactive; a pooled effect checks nothing.
    StopRoutine(_check);
    _check = {};
}

bool PoolableParticles::OnMessage(std::string_view name, const std::any&) {
    if (name == "OnParticleSystemStopped") {
        PushToPool();
        return true;
    }
    if (name == "PushToPoolWhenNoParticlesAlive") {
        PushToPoolWhenNoParticlesAlive();
        return true;
    }
    return false;
}

} // namespace Kestrine
