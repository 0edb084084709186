// The level flow's start screen: the level reached and a start button that
// reacts on touch; once hidden it hands back to the level flow.
#pragma once

#include "host/ui/Text.h"
#include "ui/UIButtonPointerDownClick.h"
#include "ui/UIWindowBase.h"

#include <functional>
#include <memory>
#include <string>

namespace Kestrine {

class StartScreenUIWindow : public UIWindowBase {
public:
    // What the opener passes to Show: the number for the label and the action that continues the
    // flow.
    class StartScreenUIWindowParameters : public UIWindowParameters {
    public:
        // Called after the hide animation; may be empty.
        std::function<void()> OnScreenFinished;
        int FinishedLevelsCount = 0;
        StartScreenUIWindowParameters(std::function<void()> onScreenFinished, int finishedLevelsCount)
            : OnScreenFinished(std::move(onScreenFinished)), FinishedLevelsCount(finishedLevelsCount) {}
    };

    Host::ComponentHandle<UIButtonPointerDownClick> startButton;
    Host::ComponentHandle<Host::Text> currentLevelTextField;
    // The finished level count replaces {0}, so a count of 3 gives "Level 3".
    std::string currentLevelTextFormat = "Level {0}";

    template <class V>
    void Fields(V& v) {
        v("startButton", startButton);
        v("currentLevelTextField", currentLevelTextField);
        v("currentLevelTextFormat", currentLevelTextFormat);
    }

    StartScreenUIWindow() = default;
    // Copies the handles and the format only. The parameters and the listener id belong to one
    // showing, so a copy starts with null and -1.
    StartScreenUIWindow(const StartScreenUIWindow& other)
        : UIWindowBase(other), startButton(other.startButton), currentLevelTextField(other.currentLevelTextField),
          currentLevelTextFormat(other.currentLevelTextFormat) {}

    void Show(std::shared_ptr<UIWindowParameters> windowParameters) override;
    void Hide() override;
    void OnWindowHiddenAnimationCallback() override;
    void OnStartButtonClicked();

private:
    // Shared with the caller and null until a Show brings parameters of this type.
    std::shared_ptr<StartScreenUIWindowParameters> startScreenUIWindowParameters;
    // Id of the listener on the start button, -1 while there is none.
    int _listener = -1;
};

} // namespace Kestrine
