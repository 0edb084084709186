// A button that plays its "Click" animation and reports the click when the
// animation ends (its animation event OnClickAnimationCompletedCallbeck), so
// taps during the animation count once. Not interactable while the nearest
// canvas group above it says so.
#pragma once

#include "host/scene/Behaviour.h"
#include "host/ui/Button.h"
#include "host/ui/CanvasGroup.h"
#include "host/ui/PointerEvents.h"
#include "host/ui/UIAnimator.h"
#include "host/ui/UIEvent.h"

#include <any>
#include <string_view>
#include <vector>

namespace Kestrine {

class AnimatedButton : public Host::Behaviour, public Host::IPointerClickHandler {
public:
    static constexpr const char* ClickState = "Click";

    Host::ComponentHandle<Host::UIAnimator> animator;
    std::vector<Host::MessageBinding> onClickMessages; // the designer's list
    bool isSoundOnClick = true;
    Host::UIEvent<> onClick;

    template <class V>
    void Fields(V& v) {
        v("animator", animator);
        v("onClickMessages", onClickMessages);
        v("isSoundOnClick", isSoundOnClick);
    }

    AnimatedButton() = default;
    AnimatedButton(const AnimatedButton& other)
        : Host::Behaviour(other), animator(other.animator), onClickMessages(other.onClickMessages),
          isSoundOnClick(other.isSoundOnClick) {}

    bool IsInteractable();
    void OnPointerClick(const Host::PointerEventData&) override;
    void OnClickAnimationCompletedCallbeck();
    bool IsBlocked() const { return block; }

    void OnDisable() override { block = false; }
    bool OnMessage(std::string_view name, const std::any& argument) override;

private:
    Host::ComponentHandle<Host::CanvasGroup> parentCanvas;
    bool block = false;
    bool isCanvasGroupCached = false;
};

} // namespace Kestrine
