// A small particle emitter: particles born at a rate or in bursts inside a
// sphere or cone, moving under gravity, fading and shrinking over their life.
// The ParticleSystem behaviour owns one; the render stage simulates it (also
// headless) and the desktop draws the particles as round sprites.
#pragma once

#include "host/math/Math.h"
#include "host/scene/Fields.h"

#include <cstdint>
#include <functional>
#include <span>
#include <vector>

namespace Host {

struct Particle {
    Vector3 position{0.0f}; // world space, or local for local simulation
    Vector3 velocity{0.0f};
    float age = 0.0f;
    float lifetime = 1.0f;
    float size = 0.1f;
    Vector3 size3{0.1f};    // per axis, when the emitter's start size is 3D
    Vector3 rotation{0.0f}; // Euler degrees
    Color color{1.0f};      // now: from startColor toward the emitter's end colour over the life
    Color startColor{1.0f}; // the emitter's start colour, or the one a bulk set gave this particle
    float startSize = 0.1f; // size at birth; size follows it over the life
};

struct ParticleBurst {
    float time = 0.0f;
    int count = 10;

    template <class V>
    void Fields(V& v) {
        v("time", time);
        v("count", count);
    }
};

enum class ParticleShape { Sphere, Cone };
enum class ParticleSimulationSpace { Local, World };

template <>
struct EnumNames<ParticleShape> {
    static constexpr EnumName<ParticleShape> Values[] = {{ParticleShape::Sphere, "Sphere"},
                                                         {ParticleShape::Cone, "Cone"}};
};
template <>
struct EnumNames<ParticleSimulationSpace> {
    static constexpr EnumName<ParticleSimulationSpace> Values[] = {{ParticleSimulationSpace::Local, "Local"},
                                                                   {ParticleSimulationSpace::World, "World"}};
};

class ParticleEmitter {
public:
    // Settings (as the designer sets them).
    float duration = 1.0f;
    bool looping = true;
    bool playOnAwake = true;
    float startLifetime = 1.0f;
    float startSpeed = 2.0f;
    float startSize = 0.2f;
    bool startSize3D = false;
    Vector3 startSize3{0.2f};     // used when startSize3D
    Vector3 startRotation3{0.0f}; // Euler degrees
    Color startColor{1.0f};
    Color endColor{1.0f, 1.0f, 1.0f, 0.0f}; // colour at the end of life
    float endSizeScale = 1.0f;              // size at the end of life, times the start size
    float gravityModifier = 0.0f;
    int maxParticles = 500;
    float rateOverTime = 10.0f;
    std::vector<ParticleBurst> bursts;
    ParticleShape shape = ParticleShape::Cone;
    float shapeRadius = 0.1f;
    float shapeAngle = 25.0f; // degrees, cone half-angle around local +z
    ParticleSimulationSpace simulationSpace = ParticleSimulationSpace::World;
    uint32_t seed = 1;
    // Collision with the scene's solid surfaces (ParticleCollision.h): a
    // particle that crosses one ends there and the system reports it.
    bool collision = false;
    uint32_t collisionMask = 0xFFFFFFFFu;

    template <class V>
    void Fields(V& v) {
        v("duration", duration);
        v("looping", looping);
        v("playOnAwake", playOnAwake);
        v("startLifetime", startLifetime);
        v("startSpeed", startSpeed);
        v("startSize", startSize);
        v("startSize3D", startSize3D);
        v("startSize3", startSize3);
        v("startRotation3", startRotation3);
        v("startColor", startColor);
        v("endColor", endColor);
        v("endSizeScale", endSizeScale);
        v("gravityModifier", gravityModifier);
        v("maxParticles", maxParticles);
        v("rateOverTime", rateOverTime);
        v("bursts", bursts);
        v("shape", shape);
        v("shapeRadius", shapeRadius);
        v("shapeAngle", shapeAngle);
        v("simulationSpace", simulationSpace);
        v("seed", seed);
        v("collision", collision);
        v("collisionMask", collisionMask);
    }

    // Control. Play restarts from the start when stopped; Stop ends emission
    // and, when asked, clears the particles too.
    void Play();
    void Pause() { _paused = true; }
    void Stop(bool clear = false);
    void Clear() { _particles.clear(); }
    // Stopped and empty at once, with no stop callback.
    void Reset();
    void Emit(int count, const Matrix4x4& localToWorld);

    bool IsPlaying() const { return _playing && !_paused; }
    bool IsPaused() const { return _paused; }
    bool IsEmitting() const { return _playing && !_paused && _emitting; }
    // Emitting or with particles still alive (children are the caller's to ask).
    bool IsAlive() const { return IsEmitting() || !_particles.empty(); }
    float Time() const { return _time; }
    const std::vector<Particle>& Particles() const { return _particles; }
    int ParticleCount() const { return static_cast<int>(_particles.size()); }
    // Copies live particles from index offset on into out (as many as fit);
    // returns how many it copied.
    int GetParticles(std::span<Particle> out, int offset) const;
    // Overwrites live particles from index offset on; returns how many.
    int SetParticles(std::span<const Particle> in, int offset);

    // Advances by dt seconds; localToWorld places new particles. Fires
    // onStopped once when a played system has no emission and no particles left.
    void Simulate(float dt, const Matrix4x4& localToWorld);

    std::function<void()> onStopped;
    // Asked after each particle's move with its position before it; true
    // ends the particle. Set by the owner for the length of a Simulate.
    std::function<bool(Particle&, const Vector3& before)> collide;

private:
    void Spawn(const Matrix4x4& localToWorld);
    float Random01();

    std::vector<Particle> _particles;
    float _time = 0.0f;
    float _emitAccumulator = 0.0f;
    bool _cycleStart = false; // bursts at time 0 not yet emitted
    uint32_t _rng = 0;
    bool _playing = false;
    bool _paused = false;
    bool _emitting = false;
    bool _started = false; // played since the last stop callback
};

} // namespace Host
