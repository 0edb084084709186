// A pooled particle effect that goes back to its pool once its particles
// are gone: checked every CheckCooldown seconds of real time (so also while
// the game is paused), or at once when its particle system reports a stop.
#pragma once

#include "core/pooling/PoolableBehaviour.h"
#include "host/render/ParticleSystem.h"
#include "host/tasks/Routine.h"

namespace Kestrine {

class PoolableParticles : public PoolableBehaviour {
public:
    static constexpr double CheckCooldown = 0.5;

    bool autoPushToPool = true;

    PoolableParticles() = default;
    PoolableParticles(const PoolableParticles& other)
        : PoolableBehaviour(other), autoPushToPool(other.autoPushToPool) {}

    template <class V>
    void Fields(V& v) {
        v("autoPushToPool", autoPushToPool);
    }

    // The particle system on this object, looked up once.
    Host::ParticleSystem* ParticleSystem();
    void PushToPoolWhenNoParticlesAlive();

    void OnEnable() override;
    void OnDisable() override;
    bool OnMessage(std::string_view name, const std::any& argument) override;

private:
    Host::Routine CheckRoutine();

    Host::ComponentHandle<Host::ParticleSystem> m_ParticleSystem;
    bool _lookedUp = false;
    Host::RoutineHandle _check;
};

} // namespace Kestrine
