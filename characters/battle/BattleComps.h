// Battle-mode triggers and retreat points, authored on templates.
#pragma once

#include "host/scene/Fields.h"
#include "host/scene/ObjectHandle.h"

#include <vector>

namespace Kestrine {

class MonoEntity;

// Puts `monoEntity`'s character into battle mode while an enemy is within
// `radius` on the ground.
struct BattleModeTriggerComp {
    Host::ComponentHandle<Kestrine::MonoEntity> monoEntity;
    float radius = 0;
    template <class V>
    void Fields(V& v) {
        v("monoEntity", monoEntity);
        v("radius", radius);
    }
};

// Cover points visited in a cycle, one per reload in battle mode.
struct RetreatToComp {
    std::vector<Host::ObjectHandle> nextPoints;
    int index = 0;
    float distanceThreshold = 0;
    template <class V>
    void Fields(V& v) {
        v("nextPoints", nextPoints);
        v("index", index);
        v("distanceThreshold", distanceThreshold);
    }
};

} // namespace Kestrine
