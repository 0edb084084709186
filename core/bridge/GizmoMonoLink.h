// A link whose object also tells the scene editor whether, and in which
// colour, to draw its area. Nothing reads the two fields while the game runs.
#pragma once

#include "core/bridge/MonoLink.h"
#include "host/math/Math.h"

namespace Kestrine {

template <class T>
class GizmoMonoLink : public MonoLink<T> {
public:
    bool drawGizmo = true;
    Host::Color gizmoColor{0.0f, 0.0f, 1.0f, 1.0f};

    template <class V>
    void Fields(V& v) {
        MonoLink<T>::Fields(v);
        v("drawGizmo", drawGizmo);
        v("gizmoColor", gizmoColor);
    }
};

} // namespace Kestrine
