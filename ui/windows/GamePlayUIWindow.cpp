/*
 * Keeps the driving and on-foot panels in step with the player while the gameplay window is shown.
 * Show subscribes to the bus, reads the current state once through UpdateState, and from then on
 * the car events switch the panels. It also asks for the normal time scale, restarts the car
 * tweens and starts the routine that offers timed advertisements. The subscriptions live in
 * _disposables from Show to Hide, and Dispose is the one place that ends them.
 */
#include "ui/windows/GamePlayUIWindow.h"

#include "characters/player/PlayerComps.h"
#include "characters/shared/CharacterComps.h"
#include "core/ads/IAdsService.h"
#include "core/data/PlayerService.h"
#include "core/events/EventBus.h"
#include "core/events/GameEvents.h"
#include "core/runner/ServiceLocator.h"
#include "core/time/TimeComponents.h"
#include "host/ecs/World.h"
#include "host/scene/SceneObject.h"
#include "ui/UISound.h"

namespace Kestrine {

using Host::Ecs::Inc;

// Copies the scene references only. Subscriptions and the running routine belong to the original,
// so the copy begins with neither.
GamePlayUIWindow::GamePlayUIWindow(const GamePlayUIWindow& other)
    : UIWindowBase(other), inCarPanel(other.inCarPanel), outCarPanel(other.outCarPanel),
      policeEffectObject(other.policeEffectObject), policeEffectAnimations(other.policeEffectAnimations),
      carEnterAnimations(other.carEnterAnimations), carExitAnimations(other.carExitAnimations) {}

void GamePlayUIWindow::EnsureInited() {
    UIWindowBase::EnsureInited();
    ServiceLocator::TryGet(_eventBus);
    ServiceLocator::TryGet(_playerService);
    ServiceLocator::TryGet(_world);
    // A second Show without a Hide between must not leave the first
    // subscriptions behind.
    Dispose();
}

void GamePlayUIWindow::Show(std::shared_ptr<UIWindowParameters> windowParameters) {
    UIWindowBase::Show(std::move(windowParameters));
    if (_eventBus) {
        _disposables.push_back(_eventBus->SubSingleton<QuestAddEvent>([](QuestAddEvent) {}));
        _disposables.push_back(_eventBus->SubSingleton<QuestCompleteEvent>(
            [this](QuestCompleteEvent) { UISound::Post(*this, UISound::UI_QUEST_COMPLETE); }));
        _disposables.push_back(_eventBus->SubSingleton<InCarEvent>([this](InCarEvent) {
            // The panels are switched before the tweens restart; the exit handler keeps the same
            // order.
            SetInCarPanelActive(true);
            RestartAll(carEnterAnimations);
        }));
        _disposables.push_back(_eventBus->SubSingleton<OutCarEvent>([this](OutCarEvent) {
            SetInCarPanelActive(false);
            RestartAll(carExitAnimations);
        }));
        _disposables.push_back(_eventBus->SubSingleton<PlayerExpChangedEvent>([](PlayerExpChangedEvent) {}));
        // UpdateState does nothing while there is no player, so a window shown before the player
        // exists picks its panel here.
        _disposables.push_back(
            _eventBus->SubSingleton<CreatePlayerEvent>([this](CreatePlayerEvent) { UpdateState(); }));
        _disposables.push_back(_eventBus->SubSingleton<PlayerWantedEvent>(
            [this](PlayerWantedEvent) { StartRoutine(PlayPoliceEffect()); }));
    }
    // Car events sent before this Show were not heard, so the current state has to be read from
    // the world.
    UpdateState();
    if (_world) {
        // The change is only a request, carried by a new entity. It asks for the player's base
        // scale, or 1.0 when there is no player service.
        auto& request = _world->GetPool<ChangeTimeSpeedComp>().Add(_world->NewEntity());
        request.TimeScale = _playerService ? _playerService->baseTimeScale : 1.0f;
        request.ChangeSpeed = 1.0f;
    }
    // Both sets restart on every show, whichever panel is on.
    RestartAll(carExitAnimations);
    RestartAll(carEnterAnimations);
    // A show during the hide animation finds the earlier routine still running.
    _interstitials.Stop();
    _interstitials = StartRoutine(TryShowGameplayWindowInterstitial());
}

void GamePlayUIWindow::Hide() {
    UIWindowBase::Hide();
    // A hidden window must not react to events, for example by playing the quest sound.
    Dispose();
}

void GamePlayUIWindow::Dispose() {
    for (auto& handle : _disposables) handle->Dispose();
    _disposables.clear();
}

void GamePlayUIWindow::UpdateState() {
    if (!_world) return;
    auto& players = _world->GetFilter<Inc<PlayerComp>>();
    if (players.GetEntitiesCount() == 0) return;
    // The first player found decides: having InCarComp means the driving panel. With no world or
    // no player the panels stay as they were.
    SetInCarPanelActive(_world->GetPool<InCarComp>().Has(*players.begin()));
}

void GamePlayUIWindow::SetInCarPanelActive(bool active) {
    // The two panels get opposite values, so when both exist exactly one is switched on.
    if (InCarPanel* panel = inCarPanel.Get()) panel->Object().SetActive(active);
    if (OutCarPanel* panel = outCarPanel.Get()) panel->Object().SetActive(!active);
}

void GamePlayUIWindow::RestartAll(const std::vector<Host::ComponentHandle<Host::TweenAnimation>>& tweens) {
    // Handles whose tween no longer exists give null and are skipped.
    for (const auto& handle : tweens)
        if (Host::TweenAnimation* tween = handle.Get()) tween->Restart();
}

Host::Routine GamePlayUIWindow::PlayPoliceEffect() {
    if (Host::SceneObject* flash = policeEffectObject.Get()) flash->SetActive(true);
    RestartAll(policeEffectAnimations);
    co_await Host::Seconds{PoliceEffectDuration};
    // The flash may have been destroyed during the wait, so its handle is looked up again.
    if (Host::SceneObject* flash = policeEffectObject.Get()) flash->SetActive(false);
}

// Every 10 s of game time, an interstitial when one is ready. The service
// lets this placement through only in the by-time mode, so in the default
// mode none is ever shown.
Host::Routine GamePlayUIWindow::TryShowGameplayWindowInterstitial() {
    IAdsService* ads = nullptr;
    // Without an advertisement service the routine ends here, before its first wait.
    if (!ServiceLocator::TryGet(ads) || !ads) co_return;
    for (;;) {
        // Waiting comes before the check, so no advertisement appears right on opening: the first
        // check is 10 s after the show, the next at least 10 s later. The loop has no exit of its
        // own, which is why Show stops the old routine before starting another.
        co_await Host::Seconds{InterstitialCheckTime};
        if (ads->IsInterstitialReady(EAdPlacement::InterstitialByTime))
            ads->ShowInterstitial(EAdPlacement::InterstitialByTime, {});
    }
}

} // namespace Kestrine
