// A click that fires on pointer down, so a screen reacts on touch.
#pragma once

#include "host/scene/Behaviour.h"
#include "host/ui/PointerEvents.h"
#include "host/ui/UIEvent.h"

namespace Kestrine {

class UIButtonPointerDownClick : public Host::Behaviour, public Host::IPointerDownHandler {
public:
    Host::UIEvent<> ButtonClicked;

    template <class V>
    void Fields(V&) {}

    UIButtonPointerDownClick() = default;
    UIButtonPointerDownClick(const UIButtonPointerDownClick& other) : Host::Behaviour(other) {}

    void OnPointerDown(const Host::PointerEventData&) override { ButtonClicked.Invoke(); }
};

} // namespace Kestrine
