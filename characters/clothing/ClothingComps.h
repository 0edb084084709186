// A wardrobe: the body parts clothes attach to and what each slot wears;
// and the cloth configurations a world pickup puts on.
#pragma once

#include "core/bridge/MonoLink.h"
#include "core/config/ClothConfig.h"
#include "host/content/ResourceRef.h"
#include "host/scene/ObjectHandle.h"

#include <memory>
#include <vector>

namespace Kestrine {

using ClothConfigPtr = std::shared_ptr<ClothConfig>;

struct ClothingManagerComp {
    std::vector<Host::ObjectHandle> bodyParts; // found by object name
    ClothConfigPtr headwearConfig;
    ClothConfigPtr facewearConfig;
    ClothConfigPtr headSwapConfig;
    ClothConfigPtr upperBodyConfig;
    ClothConfigPtr upperBodyAccessoriesConfig;
    ClothConfigPtr lowerBodyConfig;
    ClothConfigPtr footwearConfig;
    ClothConfigPtr handwearConfig;
    ClothConfigPtr specialItemsConfig;
    template <class V>
    void Fields(V& v) {
        v("bodyParts", bodyParts);
    }
};

struct ClothItemComp {
    std::vector<Host::ResourceRef<ClothConfig>> clothItemsConfigs;
    template <class V>
    void Fields(V& v) {
        v("clothItemsConfigs", clothItemsConfigs);
    }
};

class ClothingManagerLink : public MonoLink<ClothingManagerComp> {};
class ClothItemLink : public MonoLink<ClothItemComp> {};

} // namespace Kestrine
