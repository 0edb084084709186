#include "services/AnalyticsTracker.h"

#include "host/kit/Ombrix.h"
#include "host/log/Log.h"

namespace Kestrine {

void AnalyticsTracker::TrackApplicationLoad() {
    _kit->ApplicationLoaded();
    Host::Log::Info("ApplicationLoaded");
}

} // namespace Kestrine
