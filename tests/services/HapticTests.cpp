/*
 * Follows a vibration request from the game to a recording backend. In the system tests a
 * HapticComp on a new entity is picked up by HapticSystem during the next frame; in the button
 * test UIButtonHaptic reaches the backend straight from the click. The recorder keeps two lists,
 * requested for what was asked and played for what was let through, and the tests compare them to
 * tell a muted request from a lost one.
 */
#include "core/config/GameConfig.h"
#include "core/haptics/HapticComps.h"
#include "host/ecs/World.h"
#include "host/scene/SceneObject.h"
#include "host/ui/Button.h"
#include "services/haptics/HapticSystem.h"
#include "services/haptics/UIButtonHaptic.h"
#include "services/settings/VibrationsSettingsController.h"
#include "tests/support/LiveGame.h"

#include <gtest/gtest.h>

namespace Kestrine {
namespace {

using Host::HapticPreset;

// Runs the system with frames of 0.25 s, a length that floats hold exactly, so cooldowns that are
// multiples of it reach zero without rounding error.
struct HapticGame : Testing::LiveGame {
    Host::RecordingHaptics haptics;
    HapticGame() : LiveGame(0.25) {
        Group<HapticSystem>([this](Host::Ecs::Systems& systems) { systems.Inject<Host::Haptics>(haptics); });
    }
    // Each request gets an entity of its own, so several can wait in the same frame.
    void Request(HapticPreset preset) { world->GetPool<HapticComp>().Add(world->NewEntity()).Haptic = preset; }
};

TEST(HapticSystem, PlaysTheFramesRequestsInOrderAndDropsThem) {
    HapticGame game;
    game.Request(HapticPreset::LightImpact);
    game.Request(HapticPreset::HeavyImpact);
    game.Frame();
    EXPECT_EQ(game.haptics.played, (std::vector<HapticPreset>{HapticPreset::LightImpact, HapticPreset::HeavyImpact}));
    EXPECT_EQ(game.world->GetPool<HapticComp>().GetEntities().size(), 0u);
    game.Frame();
    EXPECT_EQ(game.haptics.played.size(), 2u); // played once
}

// A cooldown is removed in the frame in which it reaches zero or less. 0.25 is gone after the
// first frame, 0.3 has 0.05 left and goes in the second, and 1.0 lasts three frames and goes in
// the fourth.
TEST(HapticSystem, CooldownsRunDownByTheFrameDelta) {
    struct Case {
        float timer;
        int framesKept; // frames after which the cooldown is still there
    };
    const Case cases[] = {{0.25f, 0}, {0.3f, 1}, {1.0f, 3}, {0.0f, 0}};
    for (const Case& c : cases) {
        HapticGame game;
        const auto car = game.world->NewEntity();
        game.world->GetPool<HapticCooldownComp>().Add(car).Timer = c.timer;
        for (int i = 0; i < c.framesKept; ++i) {
            game.Frame();
            EXPECT_TRUE(game.Has<HapticCooldownComp>(car)) << c.timer << " frame " << i;
        }
        game.Frame();
        EXPECT_FALSE(game.Has<HapticCooldownComp>(car)) << c.timer;
    }
}

// The request has to leave the world even when nothing is played; otherwise it would be asked for
// again in each later frame. The recorder therefore shows it as requested but not as played.
TEST(HapticSystem, WithVibrationSwitchedOffRequestsAreStillConsumed) {
    HapticGame game;
    VibrationsSettingsController vibration(nullptr, &game.haptics);
    EXPECT_FALSE(vibration.IsVibrationActive());
    vibration.SetVibrationActive(true);
    EXPECT_FALSE(vibration.IsVibrationActive() || vibration.IsFeatureSupported());
    game.Request(HapticPreset::Success);
    game.Frame();
    EXPECT_EQ(game.haptics.requested, (std::vector<HapticPreset>{HapticPreset::Success}));
    EXPECT_TRUE(game.haptics.played.empty());
    EXPECT_EQ(game.world->GetPool<HapticComp>().GetEntities().size(), 0u);
}

TEST(UIButtonHaptic, AClickPlaysTheCustomPresetOrTheConfiguredOneAsItIsThen) {
    struct Case {
        bool custom;
        HapticPreset expected;
    };
    const Case cases[] = {{true, HapticPreset::Selection}, {false, HapticPreset::RigidImpact}};
    for (const Case& c : cases) {
        Testing::LiveGame game(0.1);
        GameConfig config;
        ServiceLocator::Reg<GameConfig>(&config);
        Host::RecordingHaptics haptics;
        haptics.Attach(game.scene);
        // Created inactive, so that the preset fields are filled in before the behaviours wake.
        Host::SceneObject& object = game.scene.CreateObject("Button", nullptr, false);
        auto& button = object.AddBehaviour<Host::Button>();
        auto& haptic = object.AddBehaviour<UIButtonHaptic>();
        haptic._useCustomPreset = c.custom;
        haptic._customPreset = HapticPreset::Selection;
        object.SetActive(true);
        config.hapticConfig.DefaulUIButtonPreset = HapticPreset::RigidImpact; // changed after it woke
        EXPECT_TRUE(button.Press());
        EXPECT_EQ(haptics.requested, std::vector<HapticPreset>{c.expected}) << c.custom;
        game.scene.Destroy(haptic);
        // A frame passes before the second press so that the destruction has taken effect.
        game.Frame();
        button.Press();
        EXPECT_EQ(haptics.requested.size(), 1u) << c.custom; // the listener left with it
    }
}

} // namespace
} // namespace Kestrine
