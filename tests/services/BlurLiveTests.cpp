// The background blur as the running game composes it: the camera rig's
// main camera carries the blur, off until a window that asks for it opens;
// while it is open the drawn frames carry the blur's passes, and closing
// it switches the blur off again.
#include "core/camera/CameraRig.h"
#include "core/events/EventBus.h"
#include "core/events/GameEvents.h"
#include "core/runner/ServiceLocator.h"
#include "host/render/RenderStage.h"
#include "host/scene/SceneObject.h"
#include "host/ui/UIDriver.h"
#include "services/blur/BlurCamera.h"
#include "tests/support/StartScene.h"
#include "ui/UIWindowsProvider.h"

#include <gtest/gtest.h>

namespace Kestrine {
namespace {

void RunFor(Host::AppContext& app, double seconds) {
    for (int i = 0; i < static_cast<int>(seconds / Host::Engine::kDefaultHeadlessDelta); ++i)
        app.engine.RunFrame(Host::Engine::kDefaultHeadlessDelta);
}

TEST(BlurLive, TheGameOverScreenBlursTheCityBehindItWhileItIsOpen) {
    Testing::WithStartScene([](Host::AppContext& app) {
        CameraRig* rig = nullptr;
        ASSERT_TRUE(ServiceLocator::TryGet(rig));
        ASSERT_NE(rig->Camera.Get(), nullptr);
        BlurCamera* blur = rig->Camera.Get()->Object().GetBehaviour<BlurCamera>();
        ASSERT_NE(blur, nullptr);
        EXPECT_FALSE(blur->Enabled()); // the gameplay window asks for none

        // A drawn frame of the game's scene, as the desktop asks for one.
        Host::RenderStage stage;
        stage.SetDrawing(true);
        stage.SetViewport(1280, 720);
        stage.SetDevice({"llvmpipe", true});
        const auto drawn = [&] {
            stage.Run(app.engine.GetScene(), 0.0f);
            return stage.Frame().image.Steps().size();
        };
        EXPECT_EQ(drawn(), 0u);

        ServiceLocator::Get<EventBus>()->NewEventSingleton<GameOverEvent>().Wasted = true;
        RunFor(app, 1.5);
        EXPECT_TRUE(blur->Enabled());
        ASSERT_EQ(drawn(), 6u);
        const Host::ImageDesc& reduced = stage.Frame().image.Desc(2);
        EXPECT_EQ(reduced.width, 128); // the rig's intensity of 2
        EXPECT_EQ(reduced.height, 72);
        EXPECT_EQ(reduced.format, Host::ImageFormat::RgbaHalf);

        UIWindowsProvider* provider = ServiceLocator::Get<UIWindowsProvider>();
        const std::string windows = provider->windowsHolderTransform.Get()->Object().Path();
        Host::UIDriver driver(app.engine.GetScene());
        ASSERT_TRUE(driver.Click(windows + "/GameOverScreenUIWindow/Buttons/Continue"));
        RunFor(app, 2.0);
        EXPECT_FALSE(blur->Enabled());
        EXPECT_EQ(drawn(), 0u);
    });
}

} // namespace
} // namespace Kestrine
