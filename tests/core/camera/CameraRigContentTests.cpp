// The game's own camera rig templates, loaded from the content folder.
#include "core/camera/CameraRig.h"
#include "core/camera/CameraRigBuilder.h"
#include "core/camera/RegisterCamera.h"
#include "core/camera/RemoteCameraConfigProvider.h"
#include "core/config/PlayerConfig.h"
#include "host/content/Resources.h"
#include "host/kit/Ombrix.h"
#include "host/log/Log.h"
#include "host/prefs/Prefs.h"
#include "host/scene/Engine.h"
#include "services/RegisterServices.h"

#include <gtest/gtest.h>

namespace {

using namespace Kestrine;

// Loads the real content folder with the camera and service behaviours registered, so the
// templates are read with the behaviours they use.
class CameraRigContentTest : public testing::Test {
protected:
    CameraRigContentTest() {
        RegisterCamera(registry);
        RegisterServices(registry); // the camera is the sound's listener
    }

    // Climbs from the behaviour's object through its parents until it meets root; root itself
    // counts as inside. A null behaviour gives false, so an unset reference fails the expectation
    // instead of crashing.
    static bool IsInside(const Host::Behaviour* behaviour, const Host::SceneObject& root) {
        if (!behaviour) return false;
        for (const Host::SceneObject* at = &behaviour->Object(); at; at = at->Parent())
            if (at == &root) return true;
        return false;
    }
    static void ExpectWhole(const CameraRig& rig) {
        const Host::SceneObject& root = rig.Object();
        EXPECT_TRUE(IsInside(rig.Camera.Get(), root));
        EXPECT_TRUE(IsInside(rig.Brain.Get(), root));
        EXPECT_TRUE(IsInside(rig.WorldUICamera.Get(), root));
        // Needed besides the checks above, which would also pass if both references named one
        // camera.
        EXPECT_NE(rig.Camera.Get(), rig.WorldUICamera.Get());
        for (const auto* camera : {&rig.PlayerCamera, &rig.RagDollCamera, &rig.CarCamera, &rig.WastedCamera})
            EXPECT_TRUE(IsInside(camera->Get(), root));
    }

    // Members are constructed in this order, and resources is initialised from engine and
    // registry, so it has to stay last.
    Host::Engine engine;
    Host::BehaviourRegistry registry;
    Host::Resources resources{engine.GetScene(), Host::ContentRoot(KESTRINE_CONTENT_DIR), registry};
};

TEST_F(CameraRigContentTest, EveryRigTemplateLoadsWhole) {
    const auto paths = resources.List(RemoteCameraConfigProvider::DefaultResourceFolder);
    // Stops an empty or wrong folder from passing, since the loop below would then check nothing.
    ASSERT_GE(paths.size(), 2u);
    for (const std::string& path : paths) {
        SCOPED_TRACE(path);
        // A listed template must also be one that a remote configuration is allowed to name.
        EXPECT_TRUE(RemoteCameraConfigProvider::IsAllowedPrefabPath(path));
        Host::LogCapture log;
        Host::SceneObject* root = resources.LoadTemplate(path).Get();
        ASSERT_NE(root, nullptr) << log.Text();
        EXPECT_EQ(log.Count(Host::LogLevel::Warning) + log.Count(Host::LogLevel::Error), 0) << log.Text();
        const CameraRig* rig = root->GetBehaviour<CameraRig>();
        ASSERT_NE(rig, nullptr);
        ExpectWhole(*rig);
    }
}

TEST_F(CameraRigContentTest, ConfiguredRigIsBuiltAndFilmsByPriority) {
    auto prefs = Host::Prefs::Open(":memory:");
    Host::Ombrix kit;
    // The value of "camera" is a string that itself contains JSON, hence the escaped quotes.
    kit.SetRemoteConfigJson(R"({"camera": "{\"InputHeading\": true, \"Prefab\": \"RemoteCameras/WideCameraRig\"}"})");
    RemoteCameraConfigProvider provider(*prefs, kit);
    PlayerConfig playerConfig;
    CameraRig* rig = CameraRigBuilder::Build(
        engine.GetScene(), provider, [this](std::string_view path) { return resources.LoadTemplate(path); },
        "RemoteCameras/DefaultCameraRig", playerConfig);
    ASSERT_NE(rig, nullptr);
    EXPECT_EQ(rig->Object().Name(), "WideCameraRig");
    // The setting is the inverse of the configured one: InputHeading true gives disable false.
    EXPECT_FALSE(playerConfig.disableCameraHeadingWithInput);
    ExpectWhole(*rig); // references point into the copy, not the template

    Host::SceneObject& player = engine.GetScene().CreateObject("Player");
    rig->SetPlayerTarget(player.Handle(), player.Handle());
    engine.RunFrame(1.0 / 60.0);
    EXPECT_EQ(rig->Brain->ActiveVirtualCamera(), rig->PlayerCamera.Get());
    EXPECT_FLOAT_EQ(rig->Camera->fieldOfView, 70.0f);

    // Getting into a car raises the car camera; the brain blends over to it.
    rig->CarCamera->Priority = 100;
    // The active camera changes within this one frame, while the picture is still blending. The 60
    // frames that follow must be enough for the blend to end.
    engine.RunFrame(1.0 / 60.0);
    EXPECT_EQ(rig->Brain->ActiveVirtualCamera(), rig->CarCamera.Get());
    EXPECT_TRUE(rig->Brain->IsBlending());
    engine.RunHeadless(60);
    EXPECT_FALSE(rig->Brain->IsBlending());
}

} // namespace
