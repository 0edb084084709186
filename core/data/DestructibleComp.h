// The component of a destructible voxel prop, declared here because core
// systems test for it; the voxel destruction systems read its fields.
#pragma once

#include "host/content/ResourceRef.h"
#include "host/scene/ObjectHandle.h"

namespace Kestrine {

struct DestructibleComp {
    Host::ObjectHandle destructibleVoxels; // the object whose DestructableVoxels the hits damage
    Host::TemplateRef spawnPrefab;         // made once, at the first hit that shows effects
    Host::ObjectHandle spawnPrefabPos;     // where; the prop's own place when unset
    bool playerInteractable = false;       // the player on foot may damage and wake it
    bool overrideGlobal = false;           // use the three values below, not DestructiblesConfig's
    float changeLayerOnDestructionTime = 0;
    int layer = 0;
    float destroyOnDestructionTime = 0;
    bool spawned = false; // the spawn object has been made

    template <class V>
    void Fields(V& v) {
        v("destructibleVoxels", destructibleVoxels);
        v("spawnPrefab", spawnPrefab);
        v("spawnPrefabPos", spawnPrefabPos);
        v("playerInteractable", playerInteractable);
        v("overrideGlobal", overrideGlobal);
        v("changeLayerOnDestructionTime", changeLayerOnDestructionTime);
        v("layer", layer);
        v("destroyOnDestructionTime", destroyOnDestructionTime);
    }
};

} // namespace Kestrine
