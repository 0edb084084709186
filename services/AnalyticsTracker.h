// The game's analytics, sent through the publisher's kit. So far only the
// application-loaded report that the systems runner makes once it has started.
#pragma once

namespace Kestrine {

class AnalyticsTracker {
public:
    void TrackApplicationLoad();
};

} // namespace Kestrine
