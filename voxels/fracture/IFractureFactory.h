// The maker of fracture fragments, replaceable: the game installs its pooled
// factory when its systems start.
#pragma once

#include "host/math/Math.h"
#include "voxels/destruction/DamageData.h"
#include "voxels/grid/NativeArray3d.h"

#include <memory>

namespace VoxelEngine {

class VoxelsFractureObject;

class IVoxelsFractureObject {
public:
    virtual ~IVoxelsFractureObject() = default;
    virtual void Init(NativeArray3d<int> voxelsData) = 0;
};

class IFractureFactory {
public:
    virtual ~IFractureFactory() = default;
    // data passes to the fragment; worldPos is the world place of its cell (0, 0, 0).
    virtual IVoxelsFractureObject* Create(VoxelsFractureObject& fractureObject, NativeArray3d<int> data,
                                          int voxelsCount, const Host::Vector3& worldPos,
                                          std::shared_ptr<const IForceDamageData> damageData) = 0;
};

// Holds the factory every fracture uses; the engine's default until replaced.
class VoxelsFractureEngine {
public:
    static IFractureFactory& FractureFactory();
    // Installs factory (none: the default again).
    static void SetFractureFactory(std::shared_ptr<IFractureFactory> factory);
};

} // namespace VoxelEngine
