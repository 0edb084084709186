// The pooled debris effect: one small cube per mod-th removed cell, placed
// where the cell was, coloured like it and sized like one cell of the hit
// object. It returns to its pool as every pooled particle effect does (the
// alive check restarts on each take, and a reported stop pushes it at once).
// A material override lasts until then.
#pragma once

#include "core/pooling/PoolableParticles.h"
#include "host/math/Math.h"
#include "host/render/Material.h"
#include "voxels/grid/VoxelData.h"

#include <span>

namespace Kestrine {

class PoolableVoxelParticlesSystem : public PoolableParticles {
public:
    static constexpr Host::Vector3 Offset{-0.5f, -0.5f, -0.5f};

    int mod = 1;        // one particle per mod-th cell
    float addScale = 1; // factor on the particle size

    PoolableVoxelParticlesSystem() = default;
    PoolableVoxelParticlesSystem(const PoolableVoxelParticlesSystem& other) = default;

    template <class V>
    void Fields(V& v) {
        PoolableParticles::Fields(v);
        v("mod", mod);
        v("addScale", addScale);
    }

    // Emits the debris of cells removed from an object whose local-to-world
    // matrix (taken before the damage) is given; returns how many it emitted.
    int Play(std::span<const VoxelEngine::VoxelData> cells, const Host::Matrix4x4& localToWorld);
    bool IsMaxParticlesReached();
    // Draws the debris with another material until it goes back to its pool,
    // which gives the system the material it had before the first override.
    void OverrideMaterial(Host::MaterialPtr material);
    void PushToPool() override;

private:
    Host::MaterialPtr originalMaterial;
    bool _overridden = false;
};

} // namespace Kestrine
