/*
 * Holds the parameters given to Show and runs their actions when the show and hide animations end.
 */
#include "ui/windows/TransitionScreenUIWindow.h"

namespace Kestrine {

void TransitionScreenUIWindow::Show(std::shared_ptr<UIWindowParameters> windowParameters) {
    UIWindowBase::Show(windowParameters);
    // The cast gives null for other parameter types, and the stored ones then stay.
    if (auto typed = std::dynamic_pointer_cast<TransitionScreenUIWindowParameters>(windowParameters))
        transitionScreenUIWindowParameters = std::move(typed);
}

void TransitionScreenUIWindow::OnWindowShownAnimationCallback() {
    UIWindowBase::OnWindowShownAnimationCallback();
    // Copied first: the action may show or hide windows, this one included.
    auto parameters = transitionScreenUIWindowParameters;
    if (parameters && parameters->WindowShownAction) parameters->WindowShownAction();
}

void TransitionScreenUIWindow::OnWindowHiddenAnimationCallback() {
    UIWindowBase::OnWindowHiddenAnimationCallback();
    // Taken out of the member before the call, so new parameters stored by a Show inside the
    // action are not wiped.
    auto parameters = std::move(transitionScreenUIWindowParameters);
    transitionScreenUIWindowParameters = nullptr;
    if (parameters && parameters->WindowHiddenAction) parameters->WindowHiddenAction();
}

} // namespace Kestrine
