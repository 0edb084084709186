/*
 * Tests how a level's light settings are copied into the render settings. The first test uses the
 * overload that writes into a plain struct and checks each value; the second uses the one that
 * takes a scene and finds or creates the component holding that struct. Ambient values, shadow
 * colour and skybox are written by each call with a config, the fog details only while fog is on,
 * and a null config changes nothing.
 */
#include "services/light/LightSettingsController.h"

#include "host/render/RenderSettings.h"
#include "host/scene/Engine.h"
#include "host/scene/SceneObject.h"
#include "services/light/LevelLightSettingsConfig.h"

#include <gtest/gtest.h>

namespace Kestrine {
namespace {

using Host::Color;

// The five colours all differ, so a copy that mixed up two of them would fail a comparison.
LevelLightSettingsConfig Foggy() {
    LevelLightSettingsConfig settings;
    settings._ambientMode = Host::AmbientMode::Trilight;
    settings._ambientIntensity = 0.8f;
    settings._ambientColor = {0.1f, 0.2f, 0.3f, 1.0f};
    settings._equatorColor = {0.4f, 0.5f, 0.6f, 1.0f};
    settings._groundColor = {0.7f, 0.8f, 0.9f, 1.0f};
    settings._realtimeShadowColor = {0.2f, 0.2f, 0.25f, 1.0f};
    settings._skyboxMaterial.path = "Materials/Sky";
    settings._fogEnabled = true;
    settings._fogMode = Host::FogMode::ExponentialSquared;
    settings._fogColor = {0.5f, 0.5f, 0.55f, 1.0f};
    settings._fogStartDistance = 10;
    settings._fogEndDistance = 90;
    settings._fogDensity = 0.02f;
    return settings;
}

TEST(LightSettingsController, WritesTheAmbientAlwaysAndTheFogOnlyWhenItIsOn) {
    Host::RenderSettingsData render;
    const LevelLightSettingsConfig foggy = Foggy();
    LightSettingsController::Apply(&foggy, render);
    EXPECT_EQ(render.ambientMode, Host::AmbientMode::Trilight);
    EXPECT_FLOAT_EQ(render.ambientIntensity, 0.8f);
    EXPECT_EQ(render.ambientLight, foggy._ambientColor);
    EXPECT_EQ(render.ambientEquatorColor, foggy._equatorColor);
    EXPECT_EQ(render.ambientGroundColor, foggy._groundColor);
    EXPECT_EQ(render.subtractiveShadowColor, foggy._realtimeShadowColor);
    EXPECT_EQ(render.skybox, "Materials/Sky");
    EXPECT_TRUE(render.fog);
    EXPECT_EQ(render.fogMode, Host::FogMode::ExponentialSquared);
    EXPECT_EQ(render.fogColor, foggy._fogColor);
    EXPECT_FLOAT_EQ(render.fogStartDistance, 10);
    EXPECT_FLOAT_EQ(render.fogEndDistance, 90);
    EXPECT_FLOAT_EQ(render.fogDensity, 0.02f);

    // Clear skies with the sky as the ambient source: the colours still go
    // in, fog goes off and keeps its last values.
    LevelLightSettingsConfig clear;
    // The fog switch is left at its default, which the result below shows to be off.
    clear._ambientMode = Host::AmbientMode::Skybox;
    clear._ambientColor = {0.9f, 0.9f, 1.0f, 1.0f};
    clear._fogColor = {1, 0, 0, 1};
    // A fog colour and an end distance are offered although fog is off, to show that they are not
    // copied: 500 is set here and 90 must remain.
    clear._fogEndDistance = 500;
    // The same target is used again on purpose, as it still holds the foggy values that must be
    // overwritten or kept.
    LightSettingsController::Apply(&clear, render);
    EXPECT_EQ(render.ambientMode, Host::AmbientMode::Skybox);
    EXPECT_EQ(render.ambientLight, clear._ambientColor);
    // The ground colour was not set in this config, yet its zero default replaces the earlier one.
    // Unset ambient fields are written like the others and are not skipped, and the skybox is
    // emptied in the same way.
    EXPECT_EQ(render.ambientGroundColor, Color(0, 0, 0, 0));
    EXPECT_TRUE(render.skybox.empty());
    EXPECT_FALSE(render.fog);
    EXPECT_EQ(render.fogMode, Host::FogMode::ExponentialSquared);
    EXPECT_EQ(render.fogColor, foggy._fogColor);
    EXPECT_FLOAT_EQ(render.fogEndDistance, 90);

    // A null config must leave the target alone; one ambient value and the fog switch are compared
    // as samples.
    const Host::RenderSettingsData before = render;
    LightSettingsController::Apply(nullptr, render);
    EXPECT_EQ(render.ambientLight, before.ambientLight);
    EXPECT_EQ(render.fog, before.fog);
}

TEST(LightSettingsController, WritesTheScenesRenderSettingsAndMakesThemWhenMissing) {
    const LevelLightSettingsConfig foggy = Foggy();
    {
        Host::Engine engine;
        auto& own = engine.GetScene().CreateObject("Lighting").AddBehaviour<Host::RenderSettings>();
        LightSettingsController::Apply(&foggy, engine.GetScene());
        EXPECT_TRUE(own.values.fog);
        // The component already in the scene is still the first one found, so the values went into
        // it and not into a new one placed ahead of it.
        EXPECT_EQ(engine.GetScene().Tracked<Host::RenderSettings>().First(), &own);
    }
    {
        Host::Engine engine;
        // Null comes first, while the scene has no component, to show that it does not create one;
        // the component found later is then due to the real config.
        LightSettingsController::Apply(nullptr, engine.GetScene());
        EXPECT_EQ(engine.GetScene().Tracked<Host::RenderSettings>().First(), nullptr);
        LightSettingsController::Apply(&foggy, engine.GetScene());
        const Host::RenderSettings* made = engine.GetScene().Tracked<Host::RenderSettings>().First();
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(made->values.fogMode, Host::FogMode::ExponentialSquared);
    }
}

} // namespace
} // namespace Kestrine
