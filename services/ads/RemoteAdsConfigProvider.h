// The ads part of the kit's remote settings: {"InterstitialsMode": 1} (the
// mode's number or name; other keys ignored). A read that fails is retried
// on the next call; a good one is kept.
#pragma once

#include "core/ads/AdPlacement.h"

#include <optional>

namespace Host {
class Ombrix;
}

namespace Kestrine {

struct RemoteAdsConfig {
    EInterstitialsMode InterstitialsMode = EInterstitialsMode::Default;

    template <class V>
    void Fields(V& v) {
        v("InterstitialsMode", InterstitialsMode);
    }
};

class RemoteAdsConfigProvider {
public:
    explicit RemoteAdsConfigProvider(Host::Ombrix& kit) : _kit(&kit) {}
    bool TryPullRemoteData(RemoteAdsConfig& config);

private:
    Host::Ombrix* _kit;
    std::optional<RemoteAdsConfig> cache;
};

} // namespace Kestrine
