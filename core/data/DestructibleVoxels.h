// What quests and the car unloading need of any destructible voxel object
// (its behaviours live in voxels/, which the car systems do not link).
#pragma once

namespace Kestrine {

class IDestructibleVoxels {
public:
    virtual ~IDestructibleVoxels() = default;
    virtual bool IsInitialized() const = 0;
    virtual int InitialVoxelsCount() const = 0;
    virtual int VoxelsCount() = 0;
    virtual void Recover() = 0;
};

} // namespace Kestrine
