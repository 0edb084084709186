/*
 * Reports a rewarded offer when its image becomes visible. While the behaviour is enabled, a
 * routine checks at real-time intervals the image's alpha times that of the parent canvas group,
 * and only a change from hidden to visible reaches the ads service.
 */
#include "services/ads/RewardedPlacementVisibilityTracker.h"

#include "core/ads/IAdsService.h"
#include "host/scene/SceneObject.h"
#include "host/ui/CanvasGroup.h"
#include "host/ui/Image.h"

namespace Kestrine {

namespace {

template <class T>
Host::ComponentHandle<T> HandleOf(T& behaviour) {
    const auto handle = behaviour.Handle();
    return {handle.GetScene(), handle.Index(), handle.Generation()};
}

} // namespace

void RewardedPlacementVisibilityTracker::Awake() {
    IAdsService* ads = nullptr;
    if (ServiceLocator::TryGet(ads)) _adsService = ads;
    if (Host::Image* image = _imageChecker.Get())
        if (auto* group = image->Object().GetBehaviourInParent<Host::CanvasGroup>(true))
            _parentCanvas = HandleOf(*group);
}

void RewardedPlacementVisibilityTracker::OnEnable() {
    // OnDisable cancels the source, so each enabling starts with a new one.
    _cts = Host::CancellationSource{};
    StartRoutine(CheckLoop(_cts.Token()), _cts.Token());
}

void RewardedPlacementVisibilityTracker::OnDisable() { _cts.Cancel(); }

Host::Routine RewardedPlacementVisibilityTracker::CheckLoop(Host::CancellationToken token) {
    for (;;) {
        co_await Host::RealSeconds{CheckTimeSpan};
        // The behaviour may have been disabled during the wait.
        if (token.IsCancellationRequested()) co_return;
        Check();
    }
}

void RewardedPlacementVisibilityTracker::Check() {
    const Host::Image* image = _imageChecker.Get();
    // Both alphas count: 0.5 on the image and 0.5 on the group give 0.25. A missing image counts
    // as hidden.
    float visibility = image ? image->color.a : 0.0f;
    if (const Host::CanvasGroup* group = _parentCanvas.Get()) visibility *= group->alpha;
    const bool wasVisible = isVisible;
    isVisible = visibility > AlphaVisibilityThreshold;
    if (wasVisible || !isVisible) return;
    // The service may have been registered after Awake, so the lookup is tried again.
    if (!_adsService) {
        IAdsService* ads = nullptr;
        if (ServiceLocator::TryGet(ads)) _adsService = ads;
    }
    if (_adsService) _adsService->OnRewardOfferShow(_placement, _extraData ? std::string_view(*_extraData) : "");
}

} // namespace Kestrine
