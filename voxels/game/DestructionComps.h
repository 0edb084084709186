// The destruction components of voxel objects and their scene links.
#pragma once

#include "core/bridge/MonoLink.h"
#include "core/data/FractureComp.h"
#include "voxels/destruction/DestructableVoxels.h"
#include "voxels/fracture/VoxelsFractureObject.h"

#include <vector>

namespace Kestrine {

// A body whose collisions break fracture objects.
struct FractureDestructorComp {
    template <class V>
    void Fields(V&) {}
};

// The destructible parts of an object.
struct DestructionObjectComp {
    std::vector<Host::ComponentHandle<VoxelEngine::DestructableVoxels>> DestructibleVoxels;
    template <class V>
    void Fields(V& v) {
        v("DestructibleVoxels", DestructibleVoxels);
    }
};

// A fracture object waiting to be restored.
struct VoxelsRecoverComp {
    float Timer = 0;
};

// Keeps an object from being restored.
struct IgnoreVoxelsRecoverComp {};

class FractureLink : public MonoLink<FractureComp> {};
class FractureDestructorLink : public MonoLink<FractureDestructorComp> {};
class DestructionObjectLink : public MonoLink<DestructionObjectComp> {};

} // namespace Kestrine
