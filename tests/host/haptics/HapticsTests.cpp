/*
 * Checks the haptics devices without real hardware: a recording one keeps what was requested apart
 * from what was played, and the others are observed through the log. A device can also be attached
 * to a scene, where it can be looked up.
 */
#include "host/haptics/Haptics.h"

#include "host/log/Log.h"
#include "host/scene/Engine.h"

#include <gtest/gtest.h>

namespace {

TEST(Haptics, ADisabledDeviceTakesEveryCallAndPlaysNothing) {
    Host::RecordingHaptics haptics;
    haptics.Play(Host::HapticPreset::HeavyImpact);
    haptics.SetEnabled(false);
    haptics.Play(Host::HapticPreset::Failure);
    haptics.SetEnabled(true);
    haptics.Play(Host::HapticPreset::None);
    EXPECT_EQ(haptics.requested,
              (std::vector<Host::HapticPreset>{Host::HapticPreset::HeavyImpact, Host::HapticPreset::Failure,
                                               Host::HapticPreset::None}));
    // Failure is missing because the device was disabled at the time, and None is missing although
    // it was enabled.
    EXPECT_EQ(haptics.played, (std::vector<Host::HapticPreset>{Host::HapticPreset::HeavyImpact}));
}

TEST(Haptics, TheLogAndTheGamepadWithoutOneWriteAPresetLine) {
    Host::LogCapture log;
    Host::LogHaptics logged;
    logged.Play(Host::HapticPreset::LightImpact);
    Host::GamepadHaptics pad; // no controller here: it logs
    pad.Initialize();
    pad.Play(Host::HapticPreset::Success);
    EXPECT_NE(log.Text().find("haptic LightImpact"), std::string::npos) << log.Text();
    EXPECT_NE(log.Text().find("haptic Success"), std::string::npos) << log.Text();
}

TEST(Haptics, AttachBindsToOneScene) {
    Host::Engine engine;
    {
        // Both devices die at the end of this block while the engine lives on, so the final lookup
        // shows that destruction ends the binding.
        Host::RecordingHaptics haptics;
        haptics.Attach(engine.GetScene());
        EXPECT_EQ(Host::Haptics::Find(engine.GetScene()), &haptics);
        Host::RecordingHaptics other;
        EXPECT_THROW(other.Attach(engine.GetScene()), std::logic_error);
    }
    EXPECT_EQ(Host::Haptics::Find(engine.GetScene()), nullptr);
}

} // namespace
