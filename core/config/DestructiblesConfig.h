// Global defaults of destructible props and penetration colliders; an object
// whose overrideGlobal flag is set uses its own fields instead.
#pragma once

namespace Kestrine {

struct DestructiblesConfig {
    float changeLayerOnDestructionTime = 0; // 0 or less: never
    int layer = 0;
    float destroyOnDestructionTime = 0; // 0 or less: never
    float maxImpulse = 0;
    float friction = 0;
    float speedThreshold = 0;

    template <class V>
    void Fields(V& v) {
        v("changeLayerOnDestructionTime", changeLayerOnDestructionTime);
        v("layer", layer);
        v("destroyOnDestructionTime", destroyOnDestructionTime);
        v("maxImpulse", maxImpulse);
        v("friction", friction);
        v("speedThreshold", speedThreshold);
    }
};

} // namespace Kestrine
