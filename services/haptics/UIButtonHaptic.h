// Beside a button: each click plays the configured UI button preset, or the
// designer's own preset when _useCustomPreset is on.
#pragma once

#include "host/haptics/Haptics.h"
#include "host/scene/Behaviour.h"
#include "host/scene/ObjectHandle.h"

namespace Host {
class Button;
}

namespace Kestrine {

struct GameConfig;

class UIButtonHaptic : public Host::Behaviour {
public:
    bool _useCustomPreset = false;
    Host::HapticPreset _customPreset = Host::HapticPreset::None;

    template <class V>
    void Fields(V& v) {
        v("_useCustomPreset", _useCustomPreset);
        v("_customPreset", _customPreset);
    }

    UIButtonHaptic() = default;
    // A copy takes the designer's fields and finds its own button when it wakes.
    UIButtonHaptic(const UIButtonHaptic& other)
        : Behaviour(other), _useCustomPreset(other._useCustomPreset), _customPreset(other._customPreset) {}

    void Awake() override;
    void OnDestroy() override;
    void HandleButtonClick();

private:
    Host::ComponentHandle<Host::Button> _button;
    const GameConfig* _gameConfig = nullptr;
    int _listener = 0;
};

} // namespace Kestrine
