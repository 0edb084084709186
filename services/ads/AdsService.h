// The kit-backed ad service. It names placements for the kit, gates
// interstitials by the remote mode, silences the game's audio while an ad
// runs and shows the banner once the kit is ready.
//
// Audio pause: StartAds silences the master volume and (re)starts a safety
// timer of 20 s of real time (so it fires at any time scale, also 0); the
// kit's close or the timer, whichever comes first, restores the volume. A
// close that comes after the timer restores it once more; the timer never
// fires after a close.
#pragma once

#include "core/ads/IAdsService.h"
#include "host/tasks/Routine.h"
#include "host/ui/UIEvent.h"

namespace Host {
class Ombrix;
class Scene;
} // namespace Host

namespace Kestrine {

class AnalyticsTracker;
class InterstitialsModeProvider;
class SoundController;

// Placement names in, kit calls out; no state.
class InterstitialAdsService {
public:
    explicit InterstitialAdsService(Host::Ombrix& kit) : _kit(&kit) {}
    bool IsReady(EAdPlacement placement) const;
    bool Show(EAdPlacement placement, std::function<void()> onClose);

private:
    Host::Ombrix* _kit;
};

class RewardedAdsService {
public:
    explicit RewardedAdsService(Host::Ombrix& kit) : _kit(&kit) {}
    bool IsReady(EAdPlacement placement) const;
    bool Show(EAdPlacement placement, std::function<void(bool)> onClose);

private:
    Host::Ombrix* _kit;
};

class AdsService : public IAdsService {
public:
    static constexpr double kAudioSafetySeconds = 20.0;

    AdsService(Host::Ombrix& kit, Host::Scene& scene);
    ~AdsService() override;
    AdsService(const AdsService&) = delete;
    AdsService& operator=(const AdsService&) = delete;

    void Initialize() override;

    int AddRewardedShown(std::function<void(EAdPlacement)> handler) override;
    void RemoveRewardedShown(int id) override;
    void ToggleBannerAd(bool isShow) override;
    void ShowInterstitial(EAdPlacement placement, std::function<void()> onAdViewAttemptCompleted) override;
    bool IsRewardedReady(EAdPlacement placement) override;
    bool IsInterstitialReady(EAdPlacement placement) override;
    void OnRewardOfferShow(EAdPlacement placement, std::string_view extraData) override;
    void ShowRewarded(std::function<void(EAdViewResult)> onAdViewAttemptCompleted, EAdPlacement placement) override;
    void SetBannerActive(bool active) override;
    void SetInterstitialsActive(bool active) override;

    Host::UIEvent<bool> BannerVisibilityChanged;
    bool IsBannerVisible() const { return _isBannerVisible; }
    void ShowDebugger() {}

private:
    void StartAds();
    void StopAds();
    void StopTimer();

    Host::Ombrix* _kit;
    Host::Scene* _scene;
    Host::UIEvent<EAdPlacement> RewardedShown;
    SoundController* sounds = nullptr;
    AnalyticsTracker* analytics = nullptr;
    InterstitialsModeProvider* interstitialsMode = nullptr;
    InterstitialAdsService interstitial;
    RewardedAdsService rewarded;
    Host::RoutineHandle timeout;
    bool isBannerActive = true;
    bool isInterstitialActive = true;
    bool _isBannerVisible = false;
    // Callbacks given to the kit look through this, so a late one after the
    // service is gone does nothing.
    std::shared_ptr<AdsService*> _self;
};

} // namespace Kestrine
