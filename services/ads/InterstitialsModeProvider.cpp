/*
 * Takes the interstitial mode from the remote settings once the kit is ready and answers which
 * placements it allows; if nothing can be read, the mode in force stays.
 */
#include "services/ads/InterstitialsModeProvider.h"

#include "core/utils/CoroutineManager.h"
#include "host/kit/Ombrix.h"
#include "services/ads/RemoteAdsConfigProvider.h"

namespace Kestrine {

namespace {

// The pointers are held across the wait, so what they point to must outlive the routine.
Host::Routine WaitForKit(Host::Ombrix* kit, InterstitialsModeProvider* provider, RemoteAdsConfigProvider* remote) {
    co_await Host::WaitUntil([kit] { return kit->IsInitialized(); });
    RemoteAdsConfig config;
    // remote is null when the lookup in Initialize found no provider.
    if (remote && remote->TryPullRemoteData(config)) provider->SetMode(config.InterstitialsMode);
}

} // namespace

void InterstitialsModeProvider::Initialize() {
    ServiceLocator::TryGet(remoteAdsConfigProvider);
    CoroutineManager::Start(*_scene, WaitForKit(_kit, this, remoteAdsConfigProvider));
}

bool InterstitialsModeProvider::IsPlacementActive(EAdPlacement placement) const {
    if (_mode == EInterstitialsMode::Default && placement == EAdPlacement::InterstitialByTime) return false;
    if (_mode == EInterstitialsMode::ByTime &&
        (placement == EAdPlacement::InterstitialQuestDone || placement == EAdPlacement::InterstitialQuestFailed ||
         placement == EAdPlacement::InterstitialPlayerDied))
        return false;
    return true;
}

} // namespace Kestrine
