// Base of drawn UI elements: a colour (multiplied by the alpha of the canvas
// groups above) and whether it receives pointer hits.
#pragma once

#include "host/math/Math.h"
#include "host/scene/Behaviour.h"

namespace Host {

class RectTransform;

class Graphic : public Behaviour {
public:
    Color color{1.0f, 1.0f, 1.0f, 1.0f};
    bool raycastTarget = true;

    template <class V>
    void Fields(V& v) {
        v("color", color);
        v("raycastTarget", raycastTarget);
    }

    RectTransform* GetRectTransform() const;
    // The colour with the canvas groups' alpha applied.
    Color EffectiveColor() const;
    // Whether a pointer at this screen point hits this graphic (its rect;
    // images may refine it with their alpha threshold).
    virtual bool HitTest(Vector2 screenPoint) const;
};

} // namespace Host
