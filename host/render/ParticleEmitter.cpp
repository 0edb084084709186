/*
 * Steps a pool of particles on the caller's clock. Simulate first spawns what the bursts and the
 * rate owe for the step, then moves, collides, recolours and resizes the particles, and last drops
 * the dead ones. As spawning comes first, a newborn already ages and moves by the whole dt.
 * Randomness comes from Random01 alone, so the same seed, settings and calls give the same
 * particles.
 */
#include "host/render/ParticleEmitter.h"

#include <algorithm>
#include <cmath>

namespace Host {

// Leaving a pause keeps the clock and the accumulator. After a Stop it starts again at time 0 even
// while old particles live, but the random state runs on, so the second run differs from the
// first.
void ParticleEmitter::Play() {
    if (_paused) {
        _paused = false;
        return;
    }
    if (_playing && _emitting) return;
    _playing = true;
    _emitting = true;
    _started = true;
    _time = 0.0f;
    _cycleStart = true;
    _emitAccumulator = 0.0f;
    if (_rng == 0) _rng = seed == 0 ? 1u : seed;
}

void ParticleEmitter::Stop(bool clear) {
    _emitting = false;
    _paused = false;
    if (clear) _particles.clear();
}

void ParticleEmitter::Reset() {
    _particles.clear();
    _playing = _paused = _emitting = _started = false;
    _time = 0.0f;
}

float ParticleEmitter::Random01() {
    // xorshift32: deterministic per system, so headless runs replay.
    if (_rng == 0) _rng = seed == 0 ? 1u : seed;
    // Xorshift maps zero to zero for ever, hence the non-zero state ensured above.
    _rng ^= _rng << 13;
    _rng ^= _rng >> 17;
    _rng ^= _rng << 5;
    // The upper 24 bits fit a float exactly, so the result stays below 1.
    return static_cast<float>(_rng >> 8) / static_cast<float>(1u << 24);
}

void ParticleEmitter::Spawn(const Matrix4x4& localToWorld) {
    if (static_cast<int>(_particles.size()) >= maxParticles) return;
    Particle p;
    Vector3 direction;
    Vector3 offset;
    if (shape == ParticleShape::Sphere) {
        const float z = Random01() * 2.0f - 1.0f, a = Random01() * 6.2831853f;
        const float r = std::sqrt(std::max(0.0f, 1.0f - z * z));
        direction = Vector3(r * std::cos(a), r * std::sin(a), z);
        offset = direction * (shapeRadius * Random01());
    } else {
        const float spread = std::tan(glm::radians(std::clamp(shapeAngle, 0.0f, 89.0f)));
        // The square root spreads points evenly over the disc's area; a plain random radius would
        // crowd the middle. The same point sets birthplace and tilt: the centre flies along +z,
        // the rim leans by the full shapeAngle.
        const float a = Random01() * 6.2831853f, d = std::sqrt(Random01());
        const Vector2 disc(std::cos(a) * d, std::sin(a) * d);
        direction = glm::normalize(Vector3(disc * spread, 1.0f));
        offset = Vector3(disc * shapeRadius, 0.0f);
    }
    p.velocity = direction * startSpeed;
    p.position = offset;
    if (simulationSpace == ParticleSimulationSpace::World) {
        p.position = Vector3(localToWorld * Vector4(offset, 1.0f));
        p.velocity = Vector3(localToWorld * Vector4(p.velocity, 0.0f));
    }
    // The floor keeps age / lifetime in Simulate from dividing by zero.
    p.lifetime = std::max(startLifetime, 0.001f);
    p.size3 = startSize3D ? startSize3 : Vector3(startSize);
    p.size = startSize3D ? std::max({startSize3.x, startSize3.y, startSize3.z}) : startSize;
    p.rotation = startRotation3;
    p.color = startColor;
    p.startColor = startColor;
    p.startSize = p.size;
    _particles.push_back(p);
}

int ParticleEmitter::GetParticles(std::span<Particle> out, int offset) const {
    if (offset < 0 || offset >= ParticleCount()) return 0;
    const int n = std::min(static_cast<int>(out.size()), ParticleCount() - offset);
    std::copy_n(_particles.begin() + offset, n, out.begin());
    return n;
}

int ParticleEmitter::SetParticles(std::span<const Particle> in, int offset) {
    if (offset < 0 || offset >= ParticleCount()) return 0;
    const int n = std::min(static_cast<int>(in.size()), ParticleCount() - offset);
    std::copy_n(in.begin(), n, _particles.begin() + offset);
    return n;
}

void ParticleEmitter::Emit(int count, const Matrix4x4& localToWorld) {
    for (int i = 0; i < count; ++i) Spawn(localToWorld);
}

void ParticleEmitter::Simulate(float dt, const Matrix4x4& localToWorld) {
    if (_paused || dt <= 0.0f) return;
    if (_emitting) {
        const float cycle = std::max(duration, 0.001f);
        const float from = _time;
        _time += dt;
        // Bursts whose time falls in this step; a cycle's start counts once.
        auto burstsIn = [&](float a, float b, bool withStart) {
            // The span is (a, b], so a burst exactly at b fires now and not again next step, when
            // a equals b. withStart closes the lower end, or a burst at time 0 would never fire.
            for (const ParticleBurst& burst : bursts)
                if ((burst.time > a || (withStart && burst.time >= a)) && burst.time <= b)
                    Emit(burst.count, localToWorld);
        };
        burstsIn(from, std::min(_time, cycle), _cycleStart);
        _cycleStart = false;
        // With duration 1, a step of 0.3 from 0.9 fires (0.9, 1], then wraps to 0.2 and fires [0,
        // 0.2]. After four wraps the fmod below drops the cycles left over without their bursts.
        for (int wraps = 0; _time >= cycle && _emitting && wraps < 4; ++wraps) {
            if (!looping) {
                _emitting = false;
                break;
            }
            _time -= cycle;
            burstsIn(0.0f, _time, true);
        }
        if (looping && _time >= cycle) _time = std::fmod(_time, cycle);
        if (_emitting) {
            // The fraction carries over: rate 10 at dt 0.016 adds 0.16 a step, so the seventh step
            // reaches 1.12, spawns one and keeps 0.12. Spawns refused at maxParticles are still
            // paid for, so no backlog builds up.
            _emitAccumulator += rateOverTime * dt;
            while (_emitAccumulator >= 1.0f) {
                Spawn(localToWorld);
                _emitAccumulator -= 1.0f;
            }
        }
    }
    const Vector3 gravity(0.0f, -9.81f * gravityModifier, 0.0f);
    for (Particle& p : _particles) {
        p.age += dt;
        p.velocity += gravity * dt;
        const Vector3 before = p.position;
        p.position += p.velocity * dt;
        if (collide && collide(p, before)) p.age = p.lifetime;
        const float t = std::clamp(p.age / p.lifetime, 0.0f, 1.0f);
        p.color = glm::mix(p.startColor, endColor, t);
        p.size = p.startSize * glm::mix(1.0f, endSizeScale, t);
    }
    std::erase_if(_particles, [](const Particle& p) { return p.age >= p.lifetime; });
    // The flags drop before the callback, so a Play made inside it is not undone.
    if (!_emitting && _particles.empty() && _started) {
        _started = false;
        _playing = false;
        if (onStopped) onStopped();
    }
}

} // namespace Host
