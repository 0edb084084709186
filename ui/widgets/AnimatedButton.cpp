/*
 * Splits a click in two: OnPointerClick sets block and starts the animation, and the animation's
 * message, arriving through OnMessage, clears block and reports the click. Disabling the button
 * also clears block.
 */
#include "ui/widgets/AnimatedButton.h"

#include "host/scene/SceneObject.h"
#include "ui/UISound.h"

namespace Kestrine {

bool AnimatedButton::IsInteractable() {
    if (!isCanvasGroupCached) {
        // Set before the search, so a button with no group above it also searches just once. The
        // group found is kept, but its interactable flag is read afresh on each call.
        isCanvasGroupCached = true;
        for (Host::SceneObject* above = Object().Parent(); above; above = above->Parent())
            if (above->GetBehaviour<Host::CanvasGroup>()) {
                parentCanvas = above->GetHandle<Host::CanvasGroup>();
                break;
            }
    }
    const Host::CanvasGroup* group = parentCanvas.Get();
    return !group || group->interactable;
}

void AnimatedButton::OnPointerClick(const Host::PointerEventData&) {
    if (block || !IsInteractable()) return;
    block = true;
    if (Host::UIAnimator* anim = animator.Get()) anim->Play(ClickState, 0, 0.0f);
    if (isSoundOnClick) UISound::Post(*this, UISound::UI_BUTTON_CLICK);
}

void AnimatedButton::OnClickAnimationCompletedCallbeck() {
    // Released before the listeners run, so they see a button that can be clicked again.
    block = false;
    onClick.Invoke();
    for (const Host::MessageBinding& binding : onClickMessages)
        if (Host::SceneObject* target = binding.target.Get()) target->SendMessage(binding.message);
}

bool AnimatedButton::OnMessage(std::string_view name, const std::any&) {
    if (name != "OnClickAnimationCompletedCallbeck") return false;
    OnClickAnimationCompletedCallbeck();
    return true;
}

} // namespace Kestrine
