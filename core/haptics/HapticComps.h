// Haptic requests: a one-frame HapticComp on an entity of its own, played at
// the end of the frame; a car's cooldown before it may vibrate again.
#pragma once

#include "host/haptics/Haptics.h"

namespace Kestrine {

struct HapticComp {
    Host::HapticPreset Haptic = Host::HapticPreset::None;
};

struct HapticCooldownComp {
    float Timer = 0.0f; // seconds left
};

} // namespace Kestrine
