/*
 * Runs the weapon choice: showing the window refreshes the slots and listens for a pick, and a
 * pick hides it and shows the gameplay window. The game slows once the show animation ends and
 * returns to the player's base time scale once the hide animation ends, each time through a
 * request entity in the ECS world. Show looks up the world and services that the later callbacks
 * use, so it must come first.
 */
#include "ui/windows/GunSelectorUiWindow.h"

#include "core/data/PlayerService.h"
#include "core/events/EventBus.h"
#include "core/events/GameEvents.h"
#include "core/runner/ServiceLocator.h"
#include "core/time/TimeComponents.h"
#include "host/ecs/World.h"
#include "ui/UIWindowsProvider.h"
#include "ui/windows/GamePlayUIWindow.h"

namespace Kestrine {

void GunSelectorUiWindow::Show(std::shared_ptr<UIWindowParameters> windowParameters) {
    UIWindowBase::Show(std::move(windowParameters));
    ServiceLocator::TryGet(_windowsProvider);
    ServiceLocator::TryGet(_playerService);
    ServiceLocator::TryGet(_eventBus);
    ServiceLocator::TryGet(_world);
    WeaponSelector* weapons = selector.Get();
    if (weapons) {
        weapons->UpdateUi();
        // Replaces the listener of an earlier Show, so one pick does not call Close twice.
        if (_selectedListener >= 0) weapons->Selected.RemoveListener(_selectedListener);
        _selectedListener = weapons->Selected.AddListener([this](const GunConfig* c) { SlotSelected(c); });
    }
    OnDestroy(); // a second Show keeps one subscription
    if (_eventBus)
        _disposables.push_back(_eventBus->SubSingleton<GunDataUpdatedEvent>([this](const GunDataUpdatedEvent&) {
            // The handle is resolved when the event arrives, since the selector may be gone by
            // then.
            if (WeaponSelector* current = selector.Get()) current->UpdateUi();
        }));
}

void GunSelectorUiWindow::SlotSelected(const GunConfig*) { Close(); }

void GunSelectorUiWindow::Close() {
    // Falls back to the shared instance when Show has found no provider.
    UIWindowsProvider* provider = _windowsProvider ? _windowsProvider : UIWindowsProvider::Instance();
    if (!provider) return;
    provider->HideWindowSafe<GunSelectorUiWindow>();
    provider->ShowWindowSafe<GamePlayUIWindow>(true);
}

void GunSelectorUiWindow::ChangeTimeSpeed(float scale) {
    if (!_world) return;
    // Each change is a new entity carrying the request, so nothing happens without a world.
    auto& request = _world->GetPool<ChangeTimeSpeedComp>().Add(_world->NewEntity());
    request.TimeScale = scale;
    request.ChangeSpeed = 1.0f;
}

void GunSelectorUiWindow::OnWindowShownAnimationCallback() {
    UIWindowBase::OnWindowShownAnimationCallback();
    ChangeTimeSpeed(0.1f);
}

void GunSelectorUiWindow::OnWindowHiddenAnimationCallback() {
    UIWindowBase::OnWindowHiddenAnimationCallback();
    // Without a player service the scale goes back to 1.
    ChangeTimeSpeed(_playerService ? _playerService->baseTimeScale : 1.0f);
}

void GunSelectorUiWindow::OnDestroy() {
    for (auto& handle : _disposables) handle->Dispose();
    _disposables.clear();
}

// Takes "Close" itself and leaves other names to the base class.
bool GunSelectorUiWindow::OnMessage(std::string_view name, const std::any& argument) {
    if (name == "Close") {
        Close();
        return true;
    }
    return UIWindowBase::OnMessage(name, argument);
}

} // namespace Kestrine
