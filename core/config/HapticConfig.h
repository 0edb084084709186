// The haptic presets of the game's moments, inside GameConfig.
#pragma once

#include "host/haptics/Haptics.h"

namespace Kestrine {

struct CarHapticConfig {
    float SpeedThreshold = 0.0f; // m/s of relative speed that vibrates
    float Cooldown = 0.0f;       // seconds before the same car may vibrate again
    Host::HapticPreset HitPreset = Host::HapticPreset::HeavyImpact;
    Host::HapticPreset ExplosionPreset = Host::HapticPreset::Failure;

    template <class V>
    void Fields(V& v) {
        v("SpeedThreshold", SpeedThreshold);
        v("Cooldown", Cooldown);
        v("HitPreset", HitPreset);
        v("ExplosionPreset", ExplosionPreset);
    }
};

struct HapticConfig {
    CarHapticConfig CarHaptic;
    Host::HapticPreset DefaulUIButtonPreset = Host::HapticPreset::MediumImpact;
    Host::HapticPreset PlayerDamagePreset = Host::HapticPreset::MediumImpact;
    Host::HapticPreset ItemCollectPreset = Host::HapticPreset::LightImpact;

    template <class V>
    void Fields(V& v) {
        v("CarHaptic", CarHaptic);
        v("DefaulUIButtonPreset", DefaulUIButtonPreset);
        v("PlayerDamagePreset", PlayerDamagePreset);
        v("ItemCollectPreset", ItemCollectPreset);
    }
};

} // namespace Kestrine
