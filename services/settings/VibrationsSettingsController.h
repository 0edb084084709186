// Vibration is switched off in this game: made at start-up, the controller
// turns the haptics' playback off and reports the feature as unsupported,
// so the settings window hides its toggle. Nothing turns it on again.
#pragma once

#include "host/haptics/Haptics.h"

namespace Kestrine {

class SettingsPlayerData;

class VibrationsSettingsController {
public:
    VibrationsSettingsController(SettingsPlayerData* settings, Host::Haptics* haptics) : settingsPlayerData(settings) {
        if (haptics) haptics->SetEnabled(false);
    }
    bool IsVibrationActive() const { return false; }
    void SetVibrationActive(bool) {}
    bool IsFeatureSupported() const { return false; }

private:
    [[maybe_unused]] SettingsPlayerData* settingsPlayerData;
};

} // namespace Kestrine
