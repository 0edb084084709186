/*
 * Runs a window through show and hide. Show and Hide switch touches off, start an animation and
 * set a flag; the clip-end messages come back through OnMessage, clear the flag and finish the
 * step. Update separately polls the back key. The showing and hiding flags can both be set when a
 * hide interrupts a show, and Show relies on this to decide whether to play again.
 */
#include "ui/UIWindowBase.h"

#include "host/scene/Scene.h"

namespace Kestrine {

// The names are hashed once here, and copies take over the hashes.
UIWindowBase::UIWindowBase()
    : _animationCompletedHash(Host::UIAnimator::StringToHash(AnimationCompletedTrigger)),
      _showingHash(Host::UIAnimator::StringToHash(ShowingState)),
      _hidingHash(Host::UIAnimator::StringToHash(HidingState)) {}

// A copy is a fresh window: run-time state starts anew.
UIWindowBase::UIWindowBase(const UIWindowBase& other)
    : Host::Behaviour(other), _animationCompletedHash(other._animationCompletedHash), _showingHash(other._showingHash),
      _hidingHash(other._hidingHash) {}

void UIWindowBase::EnsureInited() {
    if (isInited) return;
    isInited = true;
    animator = Object().GetHandle<Host::UIAnimator>();
    // The cached list is taken once, so raycasters added to the window later are not switched. A
    // window that needs them must turn caching off.
    if (needCacheGraphicRaycaster()) graphicRaycasters = GetGraphicRaycasters();
}

std::vector<Host::ComponentHandle<Host::GraphicRaycaster>> UIWindowBase::GetGraphicRaycasters() {
    std::vector<Host::ComponentHandle<Host::GraphicRaycaster>> found;
    for (Host::GraphicRaycaster* raycaster : Object().GetBehavioursInChildren<Host::GraphicRaycaster>(true)) {
        // Handle() is typed to the base behaviour, so the typed handle is rebuilt from its parts.
        Host::ComponentHandle<Host::Behaviour> handle = raycaster->Handle();
        found.emplace_back(handle.GetScene(), handle.Index(), handle.Generation());
    }
    return found;
}

void UIWindowBase::SetRaycasters(bool enabled) {
    auto raycasters = needCacheGraphicRaycaster() ? graphicRaycasters : GetGraphicRaycasters();
    for (const auto& handle : raycasters)
        if (Host::GraphicRaycaster* raycaster = handle.Get()) raycaster->SetEnabled(enabled);
}

void UIWindowBase::EnableGraphicRaycasters() { SetRaycasters(true); }
void UIWindowBase::DisableGraphicRaycasters() { SetRaycasters(false); }

// A virtual sink: overrides keep the parameters.
// NOLINTNEXTLINE(performance-unnecessary-value-param)
void UIWindowBase::Show(std::shared_ptr<UIWindowParameters>) {
    // Must come first: it fills the raycaster cache that the next line uses and the animator
    // handle that the animation needs.
    EnsureInited();
    DisableGraphicRaycasters();
    Object().SetActive(true);
    // Showing while the hide runs replaces the hide animation, whose end
    // callback then never comes: clear the flag here so the next Hide plays.
    bool replacesHide = IsHiding();
    IsHiding(false);
    // A repeated Show during the show animation does not restart it. After Show, Hide, Show the
    // showing flag is still set from the first call, so replacesHide is what makes the animation
    // play.
    if (!IsShowing() || replacesHide) PlayShowAnimation();
    IsShowing(true);
}

void UIWindowBase::PlayShowAnimation() {
    Host::UIAnimator* anim = animator.Get();
    if (!anim) return;
    anim->Play(_showingHash, 0, 0.0f);
    // A step of zero length makes the animator take up the new state now, without any time
    // passing.
    anim->Advance(0.0f);
}

void UIWindowBase::OnWindowShownAnimationCallback() {
    // Touches come back only here, so the window cannot be pressed while it is still animating in.
    EnableGraphicRaycasters();
    IsShowing(false);
    if (Host::UIAnimator* anim = animator.Get()) {
        anim->SetTrigger(_animationCompletedHash);
        anim->Advance(0.0f);
    }
}

void UIWindowBase::Hide() {
    DisableGraphicRaycasters();
    // A second Hide during the hide animation does not restart it.
    if (!IsHiding()) PlayHideAnimation();
    IsHiding(true);
}

void UIWindowBase::PlayHideAnimation() {
    Host::UIAnimator* anim = animator.Get();
    if (!anim) return;
    // A trigger left over from the end of the show must not carry over into the hide.
    anim->ResetTrigger(_animationCompletedHash);
    anim->Play(_hidingHash, 0, 0.0f);
    anim->Advance(0.0f);
}

void UIWindowBase::OnWindowHiddenAnimationCallback() {
    IsHiding(false);
    if (Host::UIAnimator* anim = animator.Get()) {
        anim->SetTrigger(_animationCompletedHash);
        anim->Advance(0.0f);
    }
    Object().SetActive(false);
    // A window that asks to stay loaded is only deactivated, and the provider can show it again
    // from its cache.
    if (!NeedKeepWindowLoaded()) GetScene().Destroy(Object());
}

void UIWindowBase::Update() { HandleBackButtonClick(); }

bool UIWindowBase::BackKeyWentDown() const {
    // The module is searched for again only when the kept handle is dead. With no module in the
    // scene the key counts as not pressed.
    if (!_input.IsAlive())
        if (Host::InputModule* module = Host::InputModule::Find(GetScene()))
            _input = module->Object().GetHandle<Host::InputModule>();
    const Host::InputModule* module = _input.Get();
    return module && module->Input().GetKeyDown(Host::Key::Escape);
}

void UIWindowBase::HandleBackButtonClick() {
    // The input flag is tested first, so a window with input off does not look at the key.
    if (isInputEnabled() && BackKeyWentDown()) OnBackButtonClicked();
}

bool UIWindowBase::OnMessage(std::string_view name, const std::any&) {
    if (name == "OnWindowShownAnimationCallback") {
        OnWindowShownAnimationCallback();
        return true;
    }
    if (name == "OnWindowHiddenAnimationCallback") {
        OnWindowHiddenAnimationCallback();
        return true;
    }
    return false;
}

} // namespace Kestrine
