// The one door to ads for windows, panels and trackers.
#pragma once

#include "core/ads/AdPlacement.h"
#include "core/runner/ServiceLocator.h"

#include <functional>
#include <string_view>

namespace Kestrine {

class IAdsService : public IInitializableService {
public:
    // RewardedShown: raised once per ShowRewarded, right after the request.
    virtual int AddRewardedShown(std::function<void(EAdPlacement)> handler) = 0;
    virtual void RemoveRewardedShown(int id) = 0;
    virtual void ToggleBannerAd(bool isShow) = 0;
    // The callback runs exactly once, unless the kit shows an ad that never closes.
    virtual void ShowInterstitial(EAdPlacement placement, std::function<void()> onAdViewAttemptCompleted) = 0;
    virtual bool IsRewardedReady(EAdPlacement placement) = 0;
    virtual bool IsInterstitialReady(EAdPlacement placement) = 0;
    virtual void OnRewardOfferShow(EAdPlacement placement, std::string_view extraData) = 0;
    // Grant a reward only on Viewed. A refused show calls back Failed at once.
    virtual void ShowRewarded(std::function<void(EAdViewResult)> onAdViewAttemptCompleted, EAdPlacement placement) = 0;
    virtual void SetBannerActive(bool active) = 0;
    virtual void SetInterstitialsActive(bool active) = 0;
};

} // namespace Kestrine
