// The interstitial mode from the kit's remote settings, read once the kit is
// ready, and the gating of interstitial placements by it.
#pragma once

#include "core/ads/AdPlacement.h"
#include "core/runner/ServiceLocator.h"

namespace Host {
class Ombrix;
class Scene;
} // namespace Host

namespace Kestrine {

class RemoteAdsConfigProvider;

class InterstitialsModeProvider : public IInitializableService {
public:
    InterstitialsModeProvider(Host::Ombrix& kit, Host::Scene& scene) : _kit(&kit), _scene(&scene) {}

    // Waits for the kit, then takes the remote mode (Default when none).
    void Initialize() override;
    EInterstitialsMode Mode() const { return _mode; }
    void SetMode(EInterstitialsMode mode) { _mode = mode; }
    // Default blocks the timed interstitial; ByTime blocks the three event
    // ones; any other mode blocks nothing; rewarded placements never.
    bool IsPlacementActive(EAdPlacement placement) const;

private:
    Host::Ombrix* _kit;
    Host::Scene* _scene;
    RemoteAdsConfigProvider* remoteAdsConfigProvider = nullptr;
    EInterstitialsMode _mode = EInterstitialsMode::Default;
};

} // namespace Kestrine
