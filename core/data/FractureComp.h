// An object that breaks into flying fragments. Declared in core because car
// collisions tell fracture pieces apart from other obstacles.
#pragma once

#include "host/scene/ObjectHandle.h"

namespace VoxelEngine {
class VoxelsFractureObject;
}

namespace Kestrine {

struct FractureComp {
    Host::ComponentHandle<VoxelEngine::VoxelsFractureObject> fractureObject;
    template <class V>
    void Fields(V& v) {
        v("fractureObject", fractureObject);
    }
};

} // namespace Kestrine
