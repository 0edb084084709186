// The gun selector, opened from the battle panel over a slowed game:
// choosing a gun closes it and brings the gameplay window back.
#pragma once

#include "core/events/EventMarkers.h"
#include "ui/UIWindowBase.h"
#include "ui/battle/WeaponSelector.h"

#include <memory>
#include <vector>

namespace Host::Ecs {
class World;
}

namespace Kestrine {

class EventBus;
class PlayerService;
class UIWindowsProvider;

class GunSelectorUiWindow : public UIWindowBase {
public:
    Host::ComponentHandle<WeaponSelector> selector;

    // Offers visitors the selector alone; the remaining members are run state that Show fills.
    template <class V>
    void Fields(V& v) {
        v("selector", selector);
    }

    GunSelectorUiWindow() = default;
    // Copies the base and the selector handle only. The subscriptions have a single owner and the
    // listener id belongs to the source, so a copy starts without either.
    GunSelectorUiWindow(const GunSelectorUiWindow& other) : UIWindowBase(other), selector(other.selector) {}

    void Show(std::shared_ptr<UIWindowParameters> windowParameters) override;
    void OnWindowShownAnimationCallback() override;
    void OnWindowHiddenAnimationCallback() override;
    void SlotSelected(const GunConfig* config);
    void Close();
    void OnDestroy() override;
    bool OnMessage(std::string_view name, const std::any& argument) override;

private:
    void ChangeTimeSpeed(float scale);

    UIWindowsProvider* _windowsProvider = nullptr;
    PlayerService* _playerService = nullptr;
    EventBus* _eventBus = nullptr;
    Host::Ecs::World* _world = nullptr;
    // Owned event subscriptions; OnDestroy disposes and empties them, and Show calls it before
    // subscribing again.
    std::vector<std::unique_ptr<IDisposable>> _disposables;
    // Id of the listener on the selector's Selected event, -1 while there is none.
    int _selectedListener = -1;
};

} // namespace Kestrine
