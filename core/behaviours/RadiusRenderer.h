// Draws a circle of `radius` in its object's local xz-plane on the line
// renderer of the same object: numSegments + 1 points, the last closing the
// circle on the first.
#pragma once

#include "host/math/Math.h"
#include "host/scene/Behaviour.h"

namespace Kestrine {

class RadiusRenderer : public Host::Behaviour {
public:
    float radius = 1;
    float width = 0.1f;
    int numSegments = 128;
    Host::Color color{1.0f};

    template <class V>
    void Fields(V& v) {
        v("radius", radius);
        v("width", width);
        v("numSegments", numSegments);
        v("color", color);
    }

    void Start() override { Draw(); }
    void SetRadius(float newRadius);
    void Draw();
};

} // namespace Kestrine
