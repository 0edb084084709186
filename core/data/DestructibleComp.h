// The component of a destructible voxel prop, declared here because core
// systems test for it; the voxel destruction systems read its fields.
#pragma once

namespace Kestrine {

struct DestructibleComp {
    bool playerInteractable = false; // the player on foot may damage and wake it
    bool overrideGlobal = false;     // use the three values below, not DestructiblesConfig's
    float changeLayerOnDestructionTime = 0;
    int layer = 0;
    float destroyOnDestructionTime = 0;

    template <class V>
    void Fields(V& v) {
        v("playerInteractable", playerInteractable);
        v("overrideGlobal", overrideGlobal);
        v("changeLayerOnDestructionTime", changeLayerOnDestructionTime);
        v("layer", layer);
        v("destroyOnDestructionTime", destroyOnDestructionTime);
    }
};

} // namespace Kestrine
