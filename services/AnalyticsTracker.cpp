#include "services/AnalyticsTracker.h"

#include "host/kit/Ombrix.h"
#include "host/log/Log.h"

namespace Kestrine {

void AnalyticsTracker::TrackApplicationLoad() {
    _kit->ApplicationLoaded();
    Host::Log::Info("ApplicationLoaded");
}

void AnalyticsTracker::TrackRewardedOffer(const char* placement, std::string_view extraData) {
    _kit->RewardedOfferShown(placement, extraData);
    Host::Log::Info("<color=blue>[Analytics]</color> <b>RewardedOffer</b>. Pacement: " +
                    std::string(placement ? placement : "") + ", Data: " + std::string(extraData));
}

} // namespace Kestrine
