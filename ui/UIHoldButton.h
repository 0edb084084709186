// Reports press (true) and release (false) of its area.
#pragma once

#include "host/scene/Behaviour.h"
#include "host/ui/PointerEvents.h"
#include "host/ui/UIEvent.h"

namespace Kestrine {

class UIHoldButton : public Host::Behaviour, public Host::IPointerDownHandler, public Host::IPointerUpHandler {
public:
    Host::UIEvent<bool> ButtonHeld;
    bool isHolding = false;

    template <class V>
    void Fields(V&) {}

    UIHoldButton() = default;
    // A copy starts released and without the original's subscribers.
    UIHoldButton(const UIHoldButton& other) : Host::Behaviour(other) {}

    void OnPointerDown(const Host::PointerEventData&) override {
        // A second press during a hold is ignored, so listeners get one true per hold.
        if (isHolding) return;
        // The flag changes after the event, so listeners still read the old isHolding.
        ButtonHeld.Invoke(true);
        isHolding = true;
    }
    void OnPointerUp(const Host::PointerEventData&) override {
        // Not guarded: a release without a press also reports false.
        ButtonHeld.Invoke(false);
        isHolding = false;
    }
};

} // namespace Kestrine
