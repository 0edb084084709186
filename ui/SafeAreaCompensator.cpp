/*
 * Refresh restores the recorded layout, works out from the fitter's anchors how much height the
 * fitter leaves out, and extends the rectangle by it. OnEnable refreshes once and then follows the
 * fitter's Refreshed event until OnDisable.
 */
#include "ui/SafeAreaCompensator.h"

#include "host/scene/SceneObject.h"

#include <stdexcept>

namespace Kestrine {

Host::RectTransform& SafeAreaCompensator::RectTransform() {
    if (!rectTransform) rectTransform = Object().GetHandle<Host::RectTransform>();
    Host::RectTransform* rect = rectTransform.Get();
    if (!rect) throw std::logic_error("SafeAreaCompensator on " + Object().Name() + " has no RectTransform");
    return *rect;
}

void SafeAreaCompensator::Refresh() {
    Host::RectTransform& rect = RectTransform();
    // The copy constructor leaves this flag false, so a copy records its own layout.
    if (!isInitialized) {
        initOffsetMax = rect.OffsetMax();
        initAnchoredPosition = rect.anchoredPosition;
        _initSizeDelta = rect.sizeDelta;
        isInitialized = true;
    }
    // Back to the recorded layout first, so refreshes never accumulate.
    rect.sizeDelta = _initSizeDelta;
    rect.anchoredPosition = initAnchoredPosition;
    SafeAreaFitter* fitter = safeAreaFitter.Get();
    if (!fitter || compensationMode == SafeAreaCompensationMode::None) return;
    Host::RectTransform& fitted = fitter->RectTransform();
    float fitterHeight = fitted.CanvasRect().height;
    // The anchor span is the fitter's share of its parent: a height of 900 with anchors 0.05 to
    // 0.95 gives a parent height of 1000.
    float span = fitted.anchorMax.y - fitted.anchorMin.y;
    // A fitter spanning nothing has no height to compensate.
    float parentHeight = span > 0.0f ? fitterHeight / span : fitterHeight;
    if (compensationMode == SafeAreaCompensationMode::Top) {
        // The difference is all the height outside the fitter, top and bottom together.
        rect.SetOffsetMax(Host::Vector2(initOffsetMax.x, initOffsetMax.y + parentHeight - fitterHeight));
    } else {
        // With a parent of 1000 and a lower anchor of 0.05 the inset is 50. The rectangle grows by
        // 50 and its position drops by 25, so with a centred pivot the top edge stays and the
        // bottom moves down. The position is written last to be the final value.
        float inset = parentHeight * fitted.anchorMin.y;
        rect.SetOffsetMax(Host::Vector2(initOffsetMax.x, initOffsetMax.y + inset));
        rect.anchoredPosition = Host::Vector2(initAnchoredPosition.x, initAnchoredPosition.y - 0.5f * inset);
    }
}

void SafeAreaCompensator::OnEnable() {
    Refresh();
    if (SafeAreaFitter* fitter = safeAreaFitter.Get()) {
        // Remembered separately because safeAreaFitter is public and may point elsewhere by the
        // time OnDisable unsubscribes.
        _subscribedFitter = safeAreaFitter;
        _subscription = fitter->Refreshed.AddListener([this] { Refresh(); });
    }
}

void SafeAreaCompensator::OnDisable() {
    if (SafeAreaFitter* fitter = _subscribedFitter.Get()) fitter->Refreshed.RemoveListener(_subscription);
    _subscribedFitter = {};
    _subscription = 0;
}

} // namespace Kestrine
