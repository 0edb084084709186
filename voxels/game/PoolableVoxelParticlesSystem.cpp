/*
 * Turns removed cells into debris particles and swaps the effect's material while it is out of its
 * pool. Play lets the emitter create the particles, then reads the new ones back and overwrites
 * their position and colour cell by cell. OverrideMaterial and PushToPool share the saved material
 * and its flag: the first override saves, the push restores.
 */
#include "voxels/game/PoolableVoxelParticlesSystem.h"

#include "host/scene/SceneObject.h"

#include <algorithm>
#include <vector>

namespace Kestrine {

void PoolableVoxelParticlesSystem::OverrideMaterial(Host::MaterialPtr material) {
    Host::ParticleSystem* system = ParticleSystem();
    if (!system) return;
    // Only the first override saves; a second would otherwise record the first override's material
    // as the original.
    if (!_overridden) {
        originalMaterial = system->SharedMaterial();
        _overridden = true;
    }
    system->SetSharedMaterial(std::move(material));
}

void PoolableVoxelParticlesSystem::PushToPool() {
    PoolableParticles::PushToPool();
    if (!_overridden) return;
    if (Host::ParticleSystem* system = ParticleSystem()) system->SetSharedMaterial(originalMaterial);
    originalMaterial.reset();
    _overridden = false;
}

bool PoolableVoxelParticlesSystem::IsMaxParticlesReached() {
    Host::ParticleSystem* system = ParticleSystem();
    return !system || system->emitter.ParticleCount() >= system->emitter.maxParticles;
}

int PoolableVoxelParticlesSystem::Play(std::span<const VoxelEngine::VoxelData> cells,
                                       const Host::Matrix4x4& localToWorld) {
    Host::ParticleSystem* system = ParticleSystem();
    if (!system) return 0;
    Host::ParticleEmitter& emitter = system->emitter;
    const int live = emitter.ParticleCount();
    const int max = emitter.maxParticles;
    const int step = std::max(mod, 1);
    const Host::Vector3 scale(glm::length(Host::Vector3(localToWorld[0])), glm::length(Host::Vector3(localToWorld[1])),
                              glm::length(Host::Vector3(localToWorld[2])));
    Host::Matrix4x4 unscaled = localToWorld;
    // An axis of zero length stays undivided, since 0 / 0 would put NaN into the rotation.
    for (int axis = 0; axis < 3; ++axis)
        if (scale[axis] > 0.0f) unscaled[axis] /= scale[axis];
    const Host::Quaternion rotation = glm::quat_cast(glm::mat3(unscaled));
    // Ten cells with mod 3 give 3 particles, although indices 0, 3, 6 and 9 qualify; the filled <
    // read test below drops the last. With 98 of 100 particles live, only 2 are made.
    const int count = std::clamp(static_cast<int>(cells.size()) / step, 0, std::max(max - live, 0));
    if (count == 0) return 0;
    emitter.startSize3D = true;
    emitter.startSize3 = scale * addScale;
    emitter.startRotation3 = Host::ToEuler(rotation);
    emitter.Emit(count, GetTransform().LocalToWorldMatrix());
    // The new particles are the ones from index live on.
    std::vector<Host::Particle> emitted(static_cast<size_t>(count));
    const int read = emitter.GetParticles(emitted, live);
    int filled = 0;
    for (size_t i = 0; i < cells.size() && filled < read; ++i) {
        if (i % static_cast<size_t>(step) != 0) continue;
        Host::Particle& particle = emitted[static_cast<size_t>(filled++)];
        // The offset is added in grid space, so the matrix scales and turns it with the cell.
        particle.position = Host::MultiplyPoint(localToWorld, Offset + cells[i].Position);
        const VoxelEngine::Color32 c = cells[i].Color;
        particle.startColor = Host::Color(c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, c.a / 255.0f);
        particle.color = particle.startColor;
    }
    emitter.SetParticles(std::span<const Host::Particle>(emitted.data(), static_cast<size_t>(read)), live);
    return read;
}

} // namespace Kestrine
