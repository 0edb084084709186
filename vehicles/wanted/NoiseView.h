// A crime noise drawn in debug mode: its own circle and its merge circle.
#pragma once

#include "host/scene/Behaviour.h"
#include "host/ui/Image.h"

namespace Kestrine {

class NoiseView : public Host::Behaviour {
public:
    Host::ComponentHandle<Host::Image> image1;
    Host::ComponentHandle<Host::Image> image2;

    template <class V>
    void Fields(V& v) {
        v("image1", image1);
        v("image2", image2);
    }

    // Both radii in metres; the images have a unit diameter.
    void UpdateVisuals(float radius, float mergeRadius);
};

} // namespace Kestrine
