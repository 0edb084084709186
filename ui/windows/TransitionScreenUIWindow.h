// The full-screen cover shown while the game starts and between screens. Its
// parameters carry what to do once it is fully shown and once it is gone.
#pragma once

#include "ui/UIWindowBase.h"

#include <functional>
#include <memory>

namespace Kestrine {

class TransitionScreenUIWindow : public UIWindowBase {
public:
    class TransitionScreenUIWindowParameters : public UIWindowParameters {
    public:
        std::function<void()> WindowShownAction;  // may be empty
        std::function<void()> WindowHiddenAction; // may be empty

        TransitionScreenUIWindowParameters(std::function<void()> windowShownAction = {},
                                           std::function<void()> windowHiddenAction = {})
            : WindowShownAction(std::move(windowShownAction)), WindowHiddenAction(std::move(windowHiddenAction)) {}
    };

    std::shared_ptr<TransitionScreenUIWindowParameters> transitionScreenUIWindowParameters;

    template <class V>
    void Fields(V&) {}

    TransitionScreenUIWindow() = default;
    // Parameters belong to the showing copy, not the template.
    TransitionScreenUIWindow(const TransitionScreenUIWindow& other) : UIWindowBase(other) {}

    void Show(std::shared_ptr<UIWindowParameters> windowParameters) override;
    void OnWindowShownAnimationCallback() override;
    void OnWindowHiddenAnimationCallback() override;
};

} // namespace Kestrine
