// A bar showing a value in [0, 1]: the value places the right anchor of its
// fill rectangle (the fill's left anchor stays), so the fill spans that
// share of the bar.
#pragma once

#include "host/scene/Behaviour.h"
#include "host/scene/ObjectHandle.h"
#include "host/ui/RectTransform.h"

namespace Host {

class Slider : public Behaviour {
public:
    ComponentHandle<RectTransform> fillRect;

    template <class V>
    void Fields(V& v) {
        v("fillRect", fillRect);
        v("value", _value);
    }

    float Value() const { return _value; }
    // Clamped to [0, 1]; a value that is not a number counts as 0.
    void SetValue(float value);

    void Awake() override { Place(); }

private:
    void Place();
    float _value = 1.0f;
};

} // namespace Host
