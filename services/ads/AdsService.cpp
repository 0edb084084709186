/*
 * Passes ad requests to the kit by placement name and wraps full-screen ads in StartAds and
 * StopAds, which pause and resume the sound. The completion and StopAds run from the kit's
 * callback, or straight away when the kit refuses. Kit callbacks and routines hold _self, a shared
 * pointer to the service's address that the destructor sets to null, so they can outlive the
 * service. Initialize looks up the services used here and shows the banner once the kit is ready.
 */
#include "services/ads/AdsService.h"

#include "core/utils/CoroutineManager.h"
#include "host/kit/Ombrix.h"
#include "host/scene/Scene.h"
#include "services/AnalyticsTracker.h"
#include "services/ads/InterstitialsModeProvider.h"
#include "services/sound/SoundController.h"

#include <memory>

namespace Kestrine {

bool InterstitialAdsService::IsReady(EAdPlacement placement) const {
    return _kit->IsInterstitialAvailable(PlacementName(placement), false);
}

bool InterstitialAdsService::Show(EAdPlacement placement, std::function<void()> onClose) {
    return _kit->ShowInterstitial(PlacementName(placement), std::move(onClose), false);
}

bool RewardedAdsService::IsReady(EAdPlacement placement) const {
    return _kit->IsRewardedAvailable(PlacementName(placement));
}

bool RewardedAdsService::Show(EAdPlacement placement, std::function<void(bool)> onClose) {
    return _kit->ShowRewarded(PlacementName(placement), std::move(onClose));
}

AdsService::AdsService(Host::Ombrix& kit, Host::Scene& scene)
    : _kit(&kit), _scene(&scene), interstitial(kit), rewarded(kit), _self(std::make_shared<AdsService*>(this)) {}

// The scene may be gone already: the timer finds _self empty and ends.
AdsService::~AdsService() { *_self = nullptr; }

void AdsService::Initialize() {
    // Each lookup may fail and leave its pointer null, so the pointers are tested where they are
    // used.
    ServiceLocator::TryGet(analytics);
    ServiceLocator::TryGet(interstitialsMode);
    ServiceLocator::TryGet(sounds);
    std::shared_ptr<AdsService*> self = _self;
    Host::Ombrix* kit = _kit;
    // self and kit are parameters, not captures: a coroutine copies its parameters into its frame,
    // while captures would die with this temporary lambda at the end of the statement.
    CoroutineManager::Start(*_scene, [](std::shared_ptr<AdsService*> self, Host::Ombrix* kit) -> Host::Routine {
        co_await Host::WaitUntil([kit] { return kit->IsInitialized(); });
        if (*self) (*self)->ToggleBannerAd(true);
    }(self, kit));
}

int AdsService::AddRewardedShown(std::function<void(EAdPlacement)> handler) {
    return RewardedShown.AddListener(std::move(handler));
}

void AdsService::RemoveRewardedShown(int id) { RewardedShown.RemoveListener(id); }

void AdsService::ToggleBannerAd(bool isShow) {
    if (!isBannerActive) return;
    if (isShow)
        _kit->ShowBanner();
    else
        _kit->HideBanner();
    _isBannerVisible = isShow;
    BannerVisibilityChanged.Invoke(isShow);
}

void AdsService::SetBannerActive(bool active) {
    if (active) {
        // Set before the call, since ToggleBannerAd does nothing while this is false; switching
        // off hides the banner first for the same reason.
        isBannerActive = true;
        if (!_isBannerVisible) ToggleBannerAd(true);
        return;
    }
    if (_isBannerVisible) ToggleBannerAd(false);
    isBannerActive = false;
}

void AdsService::SetInterstitialsActive(bool active) { isInterstitialActive = active; }

bool AdsService::IsInterstitialReady(EAdPlacement placement) {
    if (!isInterstitialActive) return false;
    if (interstitialsMode && !interstitialsMode->IsPlacementActive(placement)) return false;
    return interstitial.IsReady(placement);
}

bool AdsService::IsRewardedReady(EAdPlacement placement) { return rewarded.IsReady(placement); }

void AdsService::OnRewardOfferShow(EAdPlacement placement, std::string_view extraData) {
    if (analytics) analytics->TrackRewardedOffer(PlacementName(placement), extraData);
}

void AdsService::ShowInterstitial(EAdPlacement placement, std::function<void()> onAdViewAttemptCompleted) {
    // With interstitials off the completion still runs, so the caller's flow goes on. The remote
    // mode is not asked here, only in IsInterstitialReady.
    if (!isInterstitialActive) {
        if (onAdViewAttemptCompleted) onAdViewAttemptCompleted();
        return;
    }
    StartAds();
    // Shared, because the callback may run inside Show or long after this function has returned.
    auto calledBack = std::make_shared<bool>(false);
    auto callback = std::make_shared<std::function<void()>>(std::move(onAdViewAttemptCompleted));
    std::shared_ptr<AdsService*> self = _self;
    const bool shown = interstitial.Show(placement, [self, calledBack, callback] {
        *calledBack = true;
        // The completion may destroy the service, so self is read after it.
        if (*callback) (*callback)();
        if (*self) (*self)->StopAds();
    });
    // calledBack keeps the completion to one run if Show calls back and still returns false.
    if (!shown && !*calledBack) {
        if (*callback) (*callback)();
        StopAds();
    }
}

void AdsService::ShowRewarded(std::function<void(EAdViewResult)> onAdViewAttemptCompleted, EAdPlacement placement) {
    StartAds();
    auto calledBack = std::make_shared<bool>(false);
    auto callback = std::make_shared<std::function<void(EAdViewResult)>>(std::move(onAdViewAttemptCompleted));
    std::shared_ptr<AdsService*> self = _self;
    const bool shown = rewarded.Show(placement, [self, calledBack, callback](bool earned) {
        *calledBack = true;
        // The sound comes back before the completion here, the reverse of ShowInterstitial.
        if (*self) (*self)->StopAds();
        if (*callback) (*callback)(earned ? EAdViewResult::Viewed : EAdViewResult::Skipped);
    });
    RewardedShown.Invoke(placement);
    // Refused: no callback will come, so nobody waits for one.
    if (!shown && !*calledBack) {
        StopAds();
        if (*callback) (*callback)(EAdViewResult::Failed);
    }
}

void AdsService::StartAds() {
    if (sounds) sounds->SetAudioPaused(true);
    // Ends a timer left from an earlier ad, so that it cannot resume the sound during this one.
    StopTimer();
    std::shared_ptr<AdsService*> self = _self;
    timeout = CoroutineManager::Start(*_scene, [](std::shared_ptr<AdsService*> self) -> Host::Routine {
        co_await Host::RealSeconds{kAudioSafetySeconds};
        // The handle is cleared first, or StopTimer inside StopAds would kill the very routine
        // that is running.
        if (*self) {
            (*self)->timeout = {};
            (*self)->StopAds();
        }
    }(self));
}

void AdsService::StopAds() {
    if (sounds) sounds->SetAudioPaused(false);
    StopTimer();
}

void AdsService::StopTimer() {
    if (!timeout.IsValid()) return;
    CoroutineManager::Kill(*_scene, timeout);
    timeout = {};
}

} // namespace Kestrine
