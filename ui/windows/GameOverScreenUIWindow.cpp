/*
 * Runs the game over screen from Show to the one exit that counts. Show hooks up the buttons,
 * finds the services and picks the killed or arrested look. Resurrect and Pay both go through a
 * rewarded advertisement, while Continue goes through an interstitial if one is ready. Each path
 * ends by adding a respawn request to the world and opening the gameplay window. The shared _exit
 * lets only the first path to finish act; _adOpen and _continuing hold back repeated taps until
 * then.
 */
#include "ui/windows/GameOverScreenUIWindow.h"

#include "characters/player/PlayerComps.h"
#include "core/ads/IAdsService.h"
#include "core/runner/ServiceLocator.h"
#include "host/ecs/World.h"
#include "host/log/Log.h"
#include "host/scene/SceneObject.h"
#include "ui/UIWindowsProvider.h"
#include "ui/windows/GamePlayUIWindow.h"

namespace Kestrine {

// Takes the scene references alone, so a copy starts with no listeners, no services and no exit
// taken.
GameOverScreenUIWindow::GameOverScreenUIWindow(const GameOverScreenUIWindow& other)
    : UIWindowBase(other), _payButton(other._payButton), _resurrectButton(other._resurrectButton),
      _continueButton(other._continueButton), _wasted(other._wasted), _busted(other._busted) {}

void GameOverScreenUIWindow::Show(std::shared_ptr<UIWindowParameters> windowParameters) {
    UIWindowBase::Show(windowParameters);
    // A second Show without a Hide would otherwise leave two listeners on each button.
    RemoveListeners();
    if (Host::Button* button = _continueButton.Get())
        _continueListener = button->onClick.AddListener([this] { HandleContinueButtonClick(); });
    if (Host::Button* button = _resurrectButton.Get())
        _resurrectListener = button->onClick.AddListener([this] { HandleResurrectButtonClick(); });
    if (Host::Button* button = _payButton.Get())
        _payListener = button->onClick.AddListener([this] { HandlePayButtonClick(); });
    ServiceLocator::TryGet(_adsService);
    ServiceLocator::TryGet(_world);
    ServiceLocator::TryGet(_windowsProvider);
    _windowParameters = windowParameters;
    // Null or parameters of another type give a null result here. A default WindowParameters is
    // different: its Wasted is false, so it shows the arrest.
    auto typed = std::dynamic_pointer_cast<WindowParameters>(windowParameters);
    // Without parameters the player counts as killed.
    _isWasted = typed ? typed->Wasted : true;
    UpdateUI();
}

void GameOverScreenUIWindow::UpdateUI() {
    if (Host::SceneObject* art = _wasted.Get()) art->SetActive(_isWasted);
    if (Host::SceneObject* art = _busted.Get()) art->SetActive(!_isWasted);
    // Just one of the two rewarded buttons is on at a time; Continue is left as it is in both
    // cases.
    if (Host::Button* button = _resurrectButton.Get()) button->Object().SetActive(_isWasted);
    if (Host::Button* button = _payButton.Get()) button->Object().SetActive(!_isWasted);
}

void GameOverScreenUIWindow::Hide() {
    UIWindowBase::Hide();
    RemoveListeners();
}

void GameOverScreenUIWindow::RemoveListeners() {
    // A negative id means no listener was added, so calling this before the first Show, or twice,
    // does nothing.
    if (Host::Button* button = _continueButton.Get(); button && _continueListener >= 0)
        button->onClick.RemoveListener(_continueListener);
    if (Host::Button* button = _resurrectButton.Get(); button && _resurrectListener >= 0)
        button->onClick.RemoveListener(_resurrectListener);
    if (Host::Button* button = _payButton.Get(); button && _payListener >= 0)
        button->onClick.RemoveListener(_payListener);
    _continueListener = _resurrectListener = _payListener = -1;
}

void GameOverScreenUIWindow::HandleResurrectButtonClick() { ShowRewardedResurrect(false); }
void GameOverScreenUIWindow::HandlePayButtonClick() { ShowRewardedResurrect(true); }

namespace {

// The window as a handle a late callback can test.
Host::ComponentHandle<GameOverScreenUIWindow> HandleOf(GameOverScreenUIWindow& window) {
    // Rebuilds the base handle as one typed for this window, with the same scene, index and
    // generation.
    const auto handle = window.Handle();
    return {handle.GetScene(), handle.Index(), handle.Generation()};
}

} // namespace

void GameOverScreenUIWindow::ShowRewardedResurrect(bool pay) {
    if (_exit != Exit::None || _adOpen) return;
    if (!_adsService) {
        Host::Log::Error("GameOverScreenUIWindow: no advertisement service");
        return;
    }
    // Set before the call, because a result delivered from inside ShowRewarded would clear it
    // first, and setting it afterwards would then block the button for good.
    _adOpen = true; // taps wait for this advertisement's result
    const Exit exit = pay ? Exit::Pay : Exit::Resurrect;
    _adsService->ShowRewarded(
        [self = HandleOf(*this), exit](EAdViewResult result) {
            GameOverScreenUIWindow* window = self.Get();
            if (!window) {
                Host::Log::Info("GameOverScreenUIWindow: an advertisement result came after the screen was gone");
                return;
            }
            // Cleared on any result, so a player who did not watch to the end can tap again; only
            // Viewed goes on to Resurrect.
            window->_adOpen = false;
            if (result == EAdViewResult::Viewed) window->Resurrect(exit);
        },
        pay ? EAdPlacement::RewardedPayPolice : EAdPlacement::RewardedResurrect);
}

void GameOverScreenUIWindow::Resurrect(Exit exit) {
    // Tested again because Continue can be tapped while the rewarded advertisement is still
    // pending, and may have finished first.
    if (_exit != Exit::None) return;
    // Pay and Resurrect send the same request below; the difference is kept only here, for
    // ExitTaken.
    _exit = exit;
    if (_world) {
        auto& request = _world->GetPool<RespawnPlayerComp>().Add(_world->NewEntity());
        request.RespawnType = RespawnType::Resurrect;
        request.Delay = 0;
    }
    if (_windowsProvider) _windowsProvider->ShowWindowSafe<GamePlayUIWindow>(true);
}

void GameOverScreenUIWindow::HandleContinueButtonClick() {
    if (_exit != Exit::None || _continuing) return;
    // _exit stays None while the interstitial is up, so this flag is what stops a second tap from
    // asking for another.
    _continuing = true;
    // Without a service or a ready advertisement the player goes on at once.
    if (_adsService && _adsService->IsInterstitialReady(EAdPlacement::InterstitialPlayerDied)) {
        _adsService->ShowInterstitial(EAdPlacement::InterstitialPlayerDied, [self = HandleOf(*this)] {
            if (GameOverScreenUIWindow* window = self.Get())
                window->Continue();
            else
                Host::Log::Info("GameOverScreenUIWindow: an advertisement closed after the screen was gone");
        });
        return;
    }
    Continue();
}

void GameOverScreenUIWindow::Continue() {
    // A rewarded result may have taken the exit while the interstitial was showing; a second
    // respawn request must not follow.
    if (_exit != Exit::None) return;
    _exit = Exit::Continue;
    if (_world) {
        auto& request = _world->GetPool<RespawnPlayerComp>().Add(_world->NewEntity());
        // The cause of the screen picks the respawn: Wasted after a death, Busted after an arrest.
        request.RespawnType = _isWasted ? RespawnType::Wasted : RespawnType::Busted;
        request.Delay = 0;
    }
    // Unfinished quests restart, failed by the death or the arrest, once the quests exist.
    if (_windowsProvider) _windowsProvider->ShowWindowSafe<GamePlayUIWindow>(true);
}

} // namespace Kestrine
