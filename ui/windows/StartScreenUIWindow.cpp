/*
 * Shows the level reached and waits for the start button. A press hides the window, and when the
 * hide animation ends the action stored from Show's parameters is called.
 */
#include "ui/windows/StartScreenUIWindow.h"

#include "ui/UIWindowsProvider.h"
#include "ui/windows/LevelLabel.h"

namespace Kestrine {

void StartScreenUIWindow::Show(std::shared_ptr<UIWindowParameters> windowParameters) {
    UIWindowBase::Show(windowParameters);
    // Null or parameters of another type leave the stored ones in place.
    if (auto typed = std::dynamic_pointer_cast<StartScreenUIWindowParameters>(windowParameters))
        startScreenUIWindowParameters = std::move(typed);
    ShowLevelLabel(currentLevelTextField, currentLevelTextFormat, startScreenUIWindowParameters.get(),
                   "StartScreenUIWindow");
    if (UIButtonPointerDownClick* button = startButton.Get()) {
        // Showing again replaces the listener, so a press is not handled twice.
        if (_listener >= 0) button->ButtonClicked.RemoveListener(_listener);
        _listener = button->ButtonClicked.AddListener([this] { OnStartButtonClicked(); });
    }
}

void StartScreenUIWindow::OnStartButtonClicked() {
    if (UIWindowsProvider* provider = UIWindowsProvider::Instance()) provider->HideWindowSafe<StartScreenUIWindow>();
}

void StartScreenUIWindow::Hide() {
    if (UIButtonPointerDownClick* button = startButton.Get(); button && _listener >= 0)
        button->ButtonClicked.RemoveListener(_listener);
    _listener = -1;
    UIWindowBase::Hide();
}

void StartScreenUIWindow::OnWindowHiddenAnimationCallback() {
    // A local copy keeps the action alive while it runs, even if the base callback or the action
    // itself releases this window.
    auto parameters = startScreenUIWindowParameters;
    UIWindowBase::OnWindowHiddenAnimationCallback();
    if (parameters && parameters->OnScreenFinished) parameters->OnScreenFinished();
}

} // namespace Kestrine
