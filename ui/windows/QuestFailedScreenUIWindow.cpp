/*
 * Carries the player from a failed quest back into play. A click on the button shows an
 * interstitial if one is ready, and Continue then opens the gameplay window and adds a respawn
 * request to the ECS world. One flag blocks further clicks once a retry has begun, and another
 * lets Continue act a single time. The button listener lasts from Show to Hide.
 */
#include "ui/windows/QuestFailedScreenUIWindow.h"

#include "characters/player/PlayerComps.h"
#include "characters/shared/CharacterComps.h"
#include "core/ads/IAdsService.h"
#include "core/runner/ServiceLocator.h"
#include "host/ecs/World.h"
#include "host/log/Log.h"
#include "ui/UIWindowsProvider.h"
#include "ui/windows/GamePlayUIWindow.h"

namespace Kestrine {

void QuestFailedScreenUIWindow::Show(std::shared_ptr<UIWindowParameters> windowParameters) {
    UIWindowBase::Show(std::move(windowParameters));
    // Drops the listener of an earlier Show, so a click is handled once.
    RemoveListener();
    if (Host::Button* button = _continueButton.Get())
        _listener = button->onClick.AddListener([this] { OnRetryButtonClicked(); });
    ServiceLocator::TryGet(_ecsWorld);
    ServiceLocator::TryGet(_adsService);
    ServiceLocator::TryGet(_windowsProvider);
}

void QuestFailedScreenUIWindow::Hide() {
    RemoveListener();
    UIWindowBase::Hide();
}

void QuestFailedScreenUIWindow::RemoveListener() {
    if (Host::Button* button = _continueButton.Get(); button && _listener >= 0)
        button->onClick.RemoveListener(_listener);
    // Reset even when the button is gone, so calling this again does nothing.
    _listener = -1;
}

void QuestFailedScreenUIWindow::OnRetryButtonClicked() {
    if (_left || _retrying) return;
    _retrying = true;
    if (_adsService && _adsService->IsInterstitialReady(EAdPlacement::InterstitialQuestFailed)) {
        // The callback holds a handle instead of this, because the screen may be destroyed while
        // the advertisement is open; Get then returns null.
        const auto handle = Handle();
        const Host::ComponentHandle<QuestFailedScreenUIWindow> self(handle.GetScene(), handle.Index(),
                                                                    handle.Generation());
        _adsService->ShowInterstitial(EAdPlacement::InterstitialQuestFailed, [self] {
            if (QuestFailedScreenUIWindow* window = self.Get())
                window->Continue();
            else
                Host::Log::Info("QuestFailedScreenUIWindow: an advertisement closed after the screen was gone");
        });
        return;
    }
    Continue();
}

void QuestFailedScreenUIWindow::Continue() {
    if (_left) return;
    _left = true;
    // Every listed quest restarts here once the quests exist.
    if (_windowsProvider) _windowsProvider->ShowWindowSafe<GamePlayUIWindow>(true);
    if (!_ecsWorld) return;
    RespawnType type = RespawnType::Wasted;
    Host::Ecs::Entity player = -1;
    for (Host::Ecs::Entity e : _ecsWorld->GetFilter<Host::Ecs::Inc<PlayerComp>>()) player = e;
    // A living player respawns at home. With DeadComp on him, or with no player entity at all, the
    // type stays Wasted.
    if (player >= 0 && !_ecsWorld->GetPool<DeadComp>().Has(player)) type = RespawnType::Home;
    auto& request = _ecsWorld->GetPool<RespawnPlayerComp>().Add(_ecsWorld->NewEntity());
    request.RespawnType = type;
    request.Delay = 0;
}

} // namespace Kestrine
