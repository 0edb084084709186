/*
 * Awake subscribes to the button on the same object, each click picks a preset and plays it
 * through the scene's haptics, and OnDestroy unsubscribes. The config is cached once found.
 */
#include "services/haptics/UIButtonHaptic.h"

#include "core/config/GameConfig.h"
#include "core/runner/ServiceLocator.h"
#include "host/scene/SceneObject.h"
#include "host/ui/Button.h"

namespace Kestrine {

void UIButtonHaptic::Awake() {
    GameConfig* config = nullptr;
    if (ServiceLocator::TryGet(config)) _gameConfig = config;
    Host::Button* button = Object().GetBehaviour<Host::Button>();
    if (!button) return;
    const auto handle = button->Handle();
    _button = {handle.GetScene(), handle.Index(), handle.Generation()};
    // The listener captures this, so it must be removed before this behaviour is gone.
    _listener = button->onClick.AddListener([this] { HandleButtonClick(); });
}

void UIButtonHaptic::OnDestroy() {
    // The handle gives null if the button went first or was never found.
    if (Host::Button* button = _button.Get()) button->onClick.RemoveListener(_listener);
}

void UIButtonHaptic::HandleButtonClick() {
    // A button made before start-up registered the config finds it now.
    if (!_gameConfig) {
        GameConfig* config = nullptr;
        if (ServiceLocator::TryGet(config)) _gameConfig = config;
    }
    Host::HapticPreset preset = _customPreset;
    if (!_useCustomPreset) {
        // Without a config there is no default preset to play; a custom preset works without one.
        if (!_gameConfig) return;
        preset = _gameConfig->hapticConfig.DefaulUIButtonPreset; // read at the click
    }
    if (Host::Haptics* haptics = Host::Haptics::Find(GetScene())) haptics->Play(preset);
}

} // namespace Kestrine
