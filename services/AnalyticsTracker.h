// The game's analytics, sent through the publisher's kit. So far only the
// application-loaded report that the systems runner makes once it has started.
#pragma once

namespace Host {
class Ombrix;
}

namespace Kestrine {

class AnalyticsTracker {
public:
    explicit AnalyticsTracker(Host::Ombrix& kit) : _kit(&kit) {}
    void TrackApplicationLoad();

private:
    Host::Ombrix* _kit;
};

} // namespace Kestrine
