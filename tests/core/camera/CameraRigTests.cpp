/*
 * Checks how a camera rig is chosen, that its configuration is read once, and how the culling mask
 * follows the live camera. For the choice, an override in the preferences or the kit's remote JSON
 * passes through the provider to the builder, which asks a callback for the template and writes
 * the heading setting into PlayerConfig. The fixture answers that callback from a map of templates
 * made in memory, so no content files are involved. The mask test leaves the builder out and
 * updates a brain by hand.
 */
#include "core/camera/BrainCullingMask.h"
#include "core/camera/CameraRig.h"
#include "core/camera/CameraRigBuilder.h"
#include "core/camera/RemoteCameraConfigProvider.h"
#include "core/config/PlayerConfig.h"
#include "host/kit/Ombrix.h"
#include "host/log/Log.h"
#include "host/prefs/Prefs.h"
#include "host/scene/Engine.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <map>
#include <optional>

namespace {

using namespace Kestrine;

class CameraRigTest : public testing::Test {
protected:
    void SetUp() override {
        // "Default" lies outside RemoteCameras/ on purpose: the builder may fall back to it, yet a
        // configuration that names it is refused.
        for (const char* name : {"Default", "RemoteCameras/Alt", "RemoteCameras/Other"}) {
            Host::SceneObject& root = engine.GetScene().CreateTemplate(name);
            root.AddBehaviour<CameraRig>();
            templates[name] = root.Handle();
        }
        // Has an allowed path and loads, but carries no CameraRig, so it gets past the earlier
        // checks and fails only as a rig.
        templates["RemoteCameras/NotARig"] = engine.GetScene().CreateTemplate("NotARig").Handle();
    }
    // An unknown path gives an empty handle, which is how a template that does not load looks to
    // the builder.
    Host::ObjectHandle Load(std::string_view path) {
        auto it = templates.find(std::string(path));
        return it == templates.end() ? Host::ObjectHandle{} : it->second;
    }

    Host::Engine engine;
    std::map<std::string, Host::ObjectHandle> templates;
};

TEST_F(CameraRigTest, ChoiceTable) {
    struct Case {
        const char* name;
        // An absent key and an empty string differ: the empty one still counts as an override and
        // hides the remote value.
        std::optional<std::string> override; // none: key absent
        std::string remote;
        const char* expectedTemplate;
        std::optional<bool> disableHeading; // none: left as it was
        // With nullptr the case expects no errors in the log; warnings are not checked.
        const char* logged;
    };
    // In "climbs out" the path begins with the allowed folder, so a test of the prefix alone would
    // accept it. That case names no InputHeading, which reads as false and therefore gives
    // disableHeading true.
    const Case cases[] = {
        {"override wins", R"({"InputHeading": true, "Prefab": "RemoteCameras/Alt"})",
         R"({"InputHeading": false, "Prefab": "RemoteCameras/Other"})", "RemoteCameras/Alt", false, nullptr},
        {"remote", std::nullopt, R"({"InputHeading": false, "Prefab": "RemoteCameras/Other"})", "RemoteCameras/Other",
         true, nullptr},
        {"nothing", std::nullopt, "", "Default", std::nullopt, nullptr},
        {"empty override hides remote", std::string(), R"({"Prefab": "RemoteCameras/Other"})", "Default", std::nullopt,
         nullptr},
        {"malformed", std::string("{oops"), "", "Default", std::nullopt, "RemoteCameraConfigProvider"},
        // A delivered configuration sets the heading also when its rig falls back.
        {"outside the folder", std::nullopt, R"({"InputHeading": true, "Prefab": "Default"})", "Default", false,
         "is not inside RemoteCameras/"},
        {"climbs out", std::nullopt, R"({"Prefab": "RemoteCameras/../Default"})", "Default", true,
         "is not inside RemoteCameras/"},
        {"absolute", std::nullopt, R"({"Prefab": "/etc/passwd"})", "Default", true, "is not inside RemoteCameras/"},
        {"missing template", std::nullopt, R"({"InputHeading": true, "Prefab": "RemoteCameras/Gone"})", "Default",
         false, "did not load"},
        // Used to leave the game with no rig at all.
        {"not a rig", std::nullopt, R"({"InputHeading": false, "Prefab": "RemoteCameras/NotARig"})", "Default", true,
         "\"RemoteCameras/NotARig\" is not a camera rig; using the default rig"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new store for each case, so an override set by one cannot reach the next.
        auto prefs = Host::Prefs::Open(":memory:");
        if (c.override) prefs->SetString(RemoteCameraConfigProvider::OverrideConfigKey, *c.override);
        Host::Ombrix kit;
        // Dumping through the JSON library escapes the inner text, so the outer document stays
        // valid whatever the case puts in it.
        kit.SetRemoteConfigJson(nlohmann::json{{"camera", c.remote}}.dump());
        RemoteCameraConfigProvider provider(*prefs, kit);
        PlayerConfig playerConfig;
        // Starts as true, so a false found afterwards must have been written during the build.
        // Cases without a configuration expect this value back.
        playerConfig.disableCameraHeadingWithInput = true;

        Host::LogCapture log;
        CameraRig* rig = CameraRigBuilder::Build(
            engine.GetScene(), provider, [this](std::string_view path) { return Load(path); }, "Default", playerConfig);
        ASSERT_NE(rig, nullptr);
        EXPECT_EQ(rig->Object().Name(), c.expectedTemplate); // the rig takes its template's name
        EXPECT_EQ(playerConfig.disableCameraHeadingWithInput, c.disableHeading.value_or(true));
        if (c.logged)
            EXPECT_TRUE(log.Contains(c.logged)) << log.Text();
        else
            EXPECT_EQ(log.Count(Host::LogLevel::Error), 0) << log.Text();
    }
}

TEST_F(CameraRigTest, ConfigurationIsReadOnce) {
    auto prefs = Host::Prefs::Open(":memory:");
    Host::Ombrix kit;
    kit.SetRemoteConfigJson(R"({"camera": "{\"Prefab\": \"RemoteCameras/Alt\"}"})");
    RemoteCameraConfigProvider provider(*prefs, kit);
    RemoteCameraConfig config;
    ASSERT_TRUE(provider.TryPullRemoteData(config));
    EXPECT_EQ(config.Prefab, "RemoteCameras/Alt");
    EXPECT_FALSE(config.InputHeading);

    // An override normally wins over the remote value, so still getting Alt shows that the second
    // pull did not read the preferences again.
    prefs->SetString(RemoteCameraConfigProvider::OverrideConfigKey, R"({"Prefab": "RemoteCameras/Other"})");
    ASSERT_TRUE(provider.TryPullRemoteData(config));
    EXPECT_EQ(config.Prefab, "RemoteCameras/Alt");

    // No configuration is cached too.
    auto empty = Host::Prefs::Open(":memory:");
    Host::Ombrix noRemote;
    RemoteCameraConfigProvider none(*empty, noRemote);
    EXPECT_FALSE(none.TryPullRemoteData(config));
    // A configuration that arrives after the first failed pull is not picked up by this provider.
    noRemote.SetRemoteConfigJson(R"({"camera": "{\"Prefab\": \"RemoteCameras/Alt\"}"})");
    EXPECT_FALSE(none.TryPullRemoteData(config));
}

TEST_F(CameraRigTest, CullingMaskFollowsTheLiveVirtualCamera) {
    Host::Scene& scene = engine.GetScene();
    Host::SceneObject& main = scene.CreateObject("Main");
    Host::Camera& camera = main.AddBehaviour<Host::Camera>();
    camera.cullingMask = 0x0F;
    Host::CameraBrain& brain = main.AddBehaviour<Host::CameraBrain>();
    // With no blend time, one update is enough to complete a switch.
    brain.defaultBlendTime = 0.0f;
    main.AddBehaviour<BrainCullingMask>();

    Host::SceneObject& a = scene.CreateObject("A");
    Host::VirtualCamera& masked = a.AddBehaviour<Host::VirtualCamera>();
    a.AddBehaviour<VirtualCameraCullingMask>().CullingMask = 0x03;
    Host::SceneObject& b = scene.CreateObject("B");
    Host::VirtualCamera& plain = b.AddBehaviour<Host::VirtualCamera>();
    // Below the other camera's untouched priority, so the masked one is live first; 20 later lifts
    // this one above it.
    plain.Priority = 0;

    brain.ManualUpdate(0.1f);
    EXPECT_EQ(brain.ActiveVirtualCamera(), &masked);
    // Narrows 0x0F, layers 0 to 3, to 0x03, layers 0 and 1. The plain camera has no mask of its
    // own, so switching to it must bring 0x0F back.
    EXPECT_EQ(camera.cullingMask, 0x03);
    plain.Priority = 20;
    brain.ManualUpdate(0.1f);
    EXPECT_EQ(brain.ActiveVirtualCamera(), &plain);
    EXPECT_EQ(camera.cullingMask, 0x0F); // the remembered default, after another camera changed it
}

} // namespace
