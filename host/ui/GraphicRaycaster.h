// Lets the graphics below it receive pointer hits while enabled. A graphic
// is hit only when the nearest raycaster at or above it is enabled (so a
// window can switch its own touches off while it animates).
#pragma once

#include "host/scene/Behaviour.h"

namespace Host {

class SceneObject;

class GraphicRaycaster : public Behaviour {
public:
    template <class V>
    void Fields(V&) {}

    static bool AllowsHits(const SceneObject& object);
};

} // namespace Host
