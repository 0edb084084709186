// Base of every window: a behaviour on the root of a window template, shown
// and hidden through the "Showing" and "Hiding" states of its animator,
// whose clip-end events call the two animation callbacks (messages
// "OnWindowShownAnimationCallback" and "OnWindowHiddenAnimationCallback").
// Touches are off from Show until the show animation ends, and from Hide on.
// A window destroys itself when its hide animation ends.
#pragma once

#include "host/input/InputModule.h"
#include "host/scene/Behaviour.h"
#include "host/scene/ObjectHandle.h"
#include "host/ui/GraphicRaycaster.h"
#include "host/ui/UIAnimator.h"
#include "ui/UIWindowParameters.h"

#include <memory>
#include <vector>

namespace Kestrine {

class UIWindowBase : public Host::Behaviour {
public:
    static constexpr const char* AnimationCompletedTrigger = "AnimationCompleted";
    static constexpr const char* ShowingState = "Showing";
    static constexpr const char* HidingState = "Hiding";

    UIWindowBase();

    virtual bool isInputEnabled() const { return _isInputEnabled; }
    virtual void isInputEnabled(bool value) { _isInputEnabled = value; }
    virtual bool needCacheGraphicRaycaster() const { return _needCacheGraphicRaycaster; }
    virtual void needCacheGraphicRaycaster(bool value) { _needCacheGraphicRaycaster = value; }
    virtual bool IsShowing() const { return _isShowing; }
    virtual void IsShowing(bool value) { _isShowing = value; }
    virtual bool IsHiding() const { return _isHiding; }
    virtual void IsHiding(bool value) { _isHiding = value; }
    virtual bool NeedKeepWindowLoaded() const { return false; }

    virtual void EnsureInited();
    virtual void Show(std::shared_ptr<UIWindowParameters> windowParameters);
    virtual void Hide();
    virtual void OnWindowShownAnimationCallback();
    virtual void OnWindowHiddenAnimationCallback();
    virtual void PlayShowAnimation();
    virtual void PlayHideAnimation();
    virtual void HandleBackButtonClick();
    virtual void OnBackButtonClicked() {}
    // The per-frame step.
    void Update() override;
    virtual void EnableGraphicRaycasters();
    virtual void DisableGraphicRaycasters();
    virtual std::vector<Host::ComponentHandle<Host::GraphicRaycaster>> GetGraphicRaycasters();

    // Animation events and template bindings arrive as messages.
    bool OnMessage(std::string_view name, const std::any& argument) override;

protected:
    UIWindowBase(const UIWindowBase& other);
    // Whether the back key (Escape) went down this frame.
    virtual bool BackKeyWentDown() const;

    int32_t _animationCompletedHash;
    int32_t _showingHash;
    int32_t _hidingHash;
    Host::ComponentHandle<Host::UIAnimator> animator;
    bool isInited = false;
    std::vector<Host::ComponentHandle<Host::GraphicRaycaster>> graphicRaycasters;

private:
    void SetRaycasters(bool enabled);

    mutable Host::ComponentHandle<Host::InputModule> _input;

    bool _isInputEnabled = true;
    bool _needCacheGraphicRaycaster = true;
    bool _isShowing = false;
    bool _isHiding = false;
};

} // namespace Kestrine
