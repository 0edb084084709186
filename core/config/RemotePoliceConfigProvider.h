// The police configuration delivered by the publisher's kit. It replaces the
// designers' one as a whole, so it is taken only when it parses and carries
// every table with an entry per star level (PoliceStarLevels); otherwise the reason is logged
// and there is none.
#pragma once

#include "core/config/PoliceConfig.h"

#include <optional>
#include <string>
#include <string_view>

namespace Host {
class Ombrix;
}

namespace Kestrine {

class RemotePoliceConfigProvider {
public:
    // The remote text comes from the kit's current game configuration.
    explicit RemotePoliceConfigProvider(Host::Ombrix& kit);
    // Reads the given text instead (tests, tools).
    explicit RemotePoliceConfigProvider(std::string remoteText);

    bool TryPullRemoteData(PoliceConfig& config);

    // Empty when complete, else why not.
    static std::string WhyIncomplete(const PoliceConfig& config);

private:
    Host::Ombrix* _kit = nullptr;
    std::optional<std::string> _remoteText;
    std::optional<PoliceConfig> cache;
};

// Replaces gameConfigPolice with the remote record when one is delivered; true if it did.
bool ApplyRemotePoliceConfig(RemotePoliceConfigProvider& provider, PoliceConfig& gameConfigPolice);

} // namespace Kestrine
