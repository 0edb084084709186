/*
 * Update first polls the touch, which leads to OnPointerDown, OnDrag or OnPointerUp, and then
 * turns the recorded points into a knob offset. Press and drag only store points and flags;
 * release resets the visuals and sends zero at once. Between them updateValues keeps the second
 * half of Update running. The points are in the parent's local space, so Start has to fill the
 * handles and startPos first.
 */
#include "characters/input/DynamicScreenStick.h"

#include "host/scene/SceneObject.h"
#include "host/time/Time.h"

namespace Kestrine {

using Host::Vector2;

void DynamicScreenStick::ReanchorToCentre(Host::RectTransform& rect) {
    // Same place on screen, anchors at the parent's centre.
    const Host::Rect parent = rect.ParentRect();
    // Both rectangles are read before the anchors change, because the new position is computed
    // from the old layout.
    const Host::Rect own = rect.CanvasRect();
    const Vector2 size(own.width, own.height);
    const Vector2 centre(parent.x + parent.width * 0.5f, parent.y + parent.height * 0.5f);
    rect.anchorMin = rect.anchorMax = Vector2(0.5f, 0.5f);
    rect.sizeDelta = size;
    // The anchored position is the pivot point relative to the parent's centre. With own.x 100,
    // width 80 and pivot 0.5 in a parent from 0 to 1000, x becomes 100 + 40 - 500 = -360.
    rect.anchoredPosition = Vector2(own.x, own.y) + size * rect.pivot - centre;
}

void DynamicScreenStick::Start() {
    rectTransform = Object().GetHandle<Host::RectTransform>();
    img = Object().GetHandle<Host::Image>();
    if (Host::RectTransform* knob = rectTransform.Get()) {
        ReanchorToCentre(*knob);
        // Read after the re-anchoring, so it is measured from the parent's centre and can serve
        // the background too.
        startPos = knob->anchoredPosition;
        if (Host::RectTransform* back = background.Get()) {
            ReanchorToCentre(*back);
            back->anchoredPosition = knob->anchoredPosition;
        }
    }
    if (Host::SceneObject* parent = Object().Parent())
        if (auto* found = parent->GetBehaviourInParent<Host::RectTransform>(true))
            parentTransform = found->Object().GetHandle<Host::RectTransform>();
    UpdateVisuals();
}

void DynamicScreenStick::UpdateVisuals() {
    if (!hideInactive) return;
    // The delay is checked only when this method is called. OnDrag calls it for a still finger as
    // well, so the stick appears once the delay has passed without any movement.
    const bool show = _hasTouch && GetTime().TimeSinceStart() >= _showTime;
    if (Host::Image* own = img.Get()) own->SetEnabled(show);
    if (Host::Image* back = backgroundImage.Get()) back->SetEnabled(show);
}

void DynamicScreenStick::SetActive(bool active) {
    // Released before disabling, so the control receives zero instead of keeping the last offset.
    if (!active && _hasTouch) OnPointerUp();
    SetEnabled(active);
    if (Host::Image* own = img.Get()) own->SetEnabled(active);
    if (Host::Image* back = backgroundImage.Get()) back->SetEnabled(active);
    // With hideInactive set, this hides the images just enabled until a touch has lasted for
    // showDelay.
    if (active) UpdateVisuals();
}

void DynamicScreenStick::Interrupt() {
    if (_hasTouch) OnPointerUp();
}

void DynamicScreenStick::OnApplicationPause(bool) { Interrupt(); }
// The argument is ignored: losing and regaining focus both end a held touch, as do pausing and
// resuming.
void DynamicScreenStick::OnApplicationFocus(bool) { Interrupt(); }

bool DynamicScreenStick::ToParentLocal(Vector2 screenPoint, Vector2& local) const {
    Host::RectTransform* parent = parentTransform.Get();
    if (!parent) {
        local = screenPoint;
        return true;
    }
    return parent->ScreenPointToLocal(screenPoint, local);
}

bool DynamicScreenStick::IgnoreInput(Vector2 screenPoint) const {
    // With IgnoreUI set, UI under the finger does not block a press.
    if (IgnoreUI) return false;
    const Host::Input* input = FindInput();
    return input && input->IsPointerOverUI(screenPoint);
}

void DynamicScreenStick::UpdateTouchInputs() {
    const Host::Input* input = FindInput();
    if (!input || input->TouchCount() == 0) return;
    const Host::Touch& touch = input->GetTouch(0); // a second finger is never read
    switch (touch.phase) {
    case Host::TouchPhase::Moved:
    case Host::TouchPhase::Stationary:
        OnDrag(touch.position);
        break;
    case Host::TouchPhase::Ended:
    case Host::TouchPhase::Canceled:
        OnPointerUp();
        break;
    case Host::TouchPhase::Began:
        // Only the start of a touch is tested against the UI, so a drag may pass over other
        // elements.
        if (!IgnoreInput(touch.position)) OnPointerDown(touch.position);
        break;
    }
}

void DynamicScreenStick::OnPointerDown(Vector2 screenPoint) {
    Host::RectTransform* area = workArea.Get();
    if (area && !area->ContainsScreenPoint(screenPoint)) return;
    updateValues = true;
    if (_hasTouch) return;
    _hasTouch = true;
    _showTime = static_cast<float>(GetTime().TimeSinceStart()) + showDelay;
    ToParentLocal(screenPoint, pointerDownPos);
    // All three points start equal, so a press alone gives a zero offset.
    position = lastPoint = pointerDownPos;
    UpdateVisuals();
}

void DynamicScreenStick::OnDrag(Vector2 screenPoint) {
    Vector2 local(0.0f);
    if (!ToParentLocal(screenPoint, local)) return;
    screenDelta = local - lastPoint;
    // Holds off the elastic pull in the next Update; that Update sets the flag again at its end.
    applyElasticity = false;
    lastPoint = local;
    UpdateVisuals();
}

void DynamicScreenStick::OnPointerUp() {
    updateValues = false;
    _hasTouch = false;
    if (Host::RectTransform* knob = rectTransform.Get()) knob->anchoredPosition = startPos;
    if (Host::RectTransform* back = background.Get()) back->anchoredPosition = startPos;
    // Sent here because Update returns early once updateValues is off.
    SendValueToControl(Vector2(0.0f));
    UpdateVisuals();
}

Vector2 DynamicScreenStick::KnobPosition() const {
    const Host::RectTransform* knob = rectTransform.Get();
    return knob ? knob->anchoredPosition : Vector2(0.0f);
}

// The argument is the offset from the stick's centre. Locked and UnlockedFixed draw it around
// startPos and leave the background alone, while the dynamic modes bring the background to the
// centre point.
void DynamicScreenStick::Place(Vector2 e) {
    Host::RectTransform* back = background.Get();
    Host::RectTransform* own = rectTransform.Get();
    auto knob = [&](Vector2 at) {
        if (own) own->anchoredPosition = at;
    };
    switch (mode) {
    case Mode::Locked:
    case Mode::UnlockedFixed:
        knob(onScreenOffset + startPos + e);
        break;
    case Mode::UnlockedDynamic:
        knob(onScreenOffset + position);
        if (back) back->anchoredPosition = onScreenOffset + pointerDownPos;
        break;
    case Mode::UnlockedDynamicStartPos:
        knob(onScreenOffset + pointerDownPos + e);
        if (back) back->anchoredPosition = onScreenOffset + pointerDownPos;
        break;
    }
}

void DynamicScreenStick::Update() {
    UpdateTouchInputs();
    if (!updateValues) return;
    const Vector2 c = position + screenDelta;
    const Vector2 d = pointerDownPos;
    Vector2 e(0.0f);
    const Vector2 toLast = lastPoint - d, toCandidate = c - d;
    // Only Locked can refuse a step: when the finger is farther from the centre than the candidate
    // and not on the same side. With the centre at 0, a finger at 30 and a candidate at -10, the
    // knob stays put and screenDelta is kept for the next update.
    const bool accepted = mode != Mode::Locked || glm::dot(toLast, toLast) <= glm::dot(toCandidate, toCandidate) ||
                          glm::dot(toLast, toCandidate) > 0.0f;
    if (!accepted) {
        e = position - d;
        Place(e);
    } else {
        position = c;
        screenDelta = Vector2(0.0f);
        e = position - d;
        const float len = glm::length(e);
        if (mode != Mode::Locked && len > movementRange) {
            const Vector2 unit = len > 0.00001f ? e / len : Vector2(0.0f);
            e = unit * movementRange;
            // Moves the centre so that it trails the finger by movementRange. With a range of 50,
            // a centre at 0 and a position at 80, the offset becomes 50 and the centre 30.
            // UnlockedDynamicStartPos keeps its centre, so the finger has to come back within
            // range before the offset shrinks.
            if (mode != Mode::UnlockedDynamicStartPos) pointerDownPos = position - e;
        }
        Place(e);
    }
    // A range of zero sends zero instead of dividing by it.
    SendValueToControl(movementRange != 0.0f ? e / movementRange : Vector2(0.0f));
    // The pull toward the centre comes after the send, so it shows in the next update's value.
    if (elasticity > 0 && applyElasticity) position -= e * elasticity * GetTime().DeltaTime();
    applyElasticity = true;
}

} // namespace Kestrine
