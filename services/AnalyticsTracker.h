// The game's analytics, sent through the publisher's kit. So far only the
// application-loaded report that the systems runner makes once it has started.
#pragma once

#include <string_view>

namespace Host {
class Ombrix;
}

namespace Kestrine {

class AnalyticsTracker {
public:
    explicit AnalyticsTracker(Host::Ombrix& kit) : _kit(&kit) {}
    void TrackApplicationLoad();
    void TrackRewardedOffer(const char* placement, std::string_view extraData);

private:
    Host::Ombrix* _kit;
};

} // namespace Kestrine
