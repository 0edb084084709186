/*
 * Checks how image effects record their work and how the render stage picks the effect to ask. An
 * effect receives a chain, takes temporary images from it by id and records copies between them,
 * the picture and the screen. A wrong request marks the chain as broken instead of throwing, and
 * the picture then counts as drawn without effects. Begin has to come first for every frame, as it
 * clears what the last one recorded. The first tests drive a chain directly; the later ones go
 * through an engine with two cameras.
 */
#include "host/camera/Camera.h"
#include "host/log/Log.h"
#include "host/render/ImageChain.h"
#include "host/render/ImageEffect.h"
#include "host/render/RenderStage.h"
#include "host/scene/Engine.h"
#include "host/scene/SceneObject.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>

using namespace Host;

namespace {

// Sets only the size; the other fields keep their defaults.
ImageDesc Sized(int width, int height) {
    ImageDesc desc;
    desc.width = width;
    desc.height = height;
    return desc;
}

TEST(ImageChain, RecordsWhatItIsToldAndBreaksOnImagesThatAreNotThere) {
    const auto material = std::make_shared<Material>("m");
    struct Case {
        const char* what;
        std::function<void(ImageChain&)> record;
        bool broken;
        // True when the effect changes nothing, and also for every broken case: a faulty recording
        // falls back to the plain picture.
        bool asDrawn;
    };
    const Case cases[] = {
        {"nothing", [](ImageChain&) {}, false, true},
        {"the picture onto the screen", [](ImageChain& c) { c.Blit(ImageChain::kSource, ImageChain::kDestination); },
         false, true},
        {"down and back up",
         [](ImageChain& c) {
             // Ends on the screen at full size, yet does not count as drawn, because the trip
             // through 64 by 36 loses detail.
             const ImageId a = c.GetTemporary(Sized(64, 36));
             c.Blit(ImageChain::kSource, a);
             c.Blit(a, ImageChain::kDestination);
             c.Release(a);
         },
         false, false},
        {"a pass", [&](ImageChain& c) { c.Blit(ImageChain::kSource, ImageChain::kDestination, material, 0); }, false,
         false},
        {"an image never got", [](ImageChain& c) { c.Blit(ImageChain::kSource, 5); }, true, true},
        {"a pass without a material",
         [](ImageChain& c) { c.Blit(ImageChain::kSource, ImageChain::kDestination, nullptr, 0); }, true, true},
        {"used after its release",
         [](ImageChain& c) {
             // The id is still a plain number after the release, so the chain itself has to know
             // that the image is gone.
             const ImageId a = c.GetTemporary(Sized(8, 8));
             c.Release(a);
             c.Blit(ImageChain::kSource, a);
         },
         true, true},
        {"released twice",
         [](ImageChain& c) {
             const ImageId a = c.GetTemporary(Sized(8, 8));
             c.Release(a);
             c.Release(a);
         },
         true, true},
        {"the screen released", [](ImageChain& c) { c.Release(ImageChain::kDestination); }, true, true},
        {"more temporaries than there is room for",
         [](ImageChain& c) {
             // Ids of temporaries start at 2, after the picture and the screen, so kMaxImages more
             // of them go past the limit.
             for (int i = 0; i < ImageChain::kMaxImages; ++i) c.GetTemporary(Sized(8, 8));
         },
         true, true},
        {"more steps than there is room for",
         [](ImageChain& c) {
             const ImageId a = c.GetTemporary(Sized(8, 8));
             // The <= makes this kMaxSteps + 1 copies, one too many.
             for (int i = 0; i <= ImageChain::kMaxSteps; ++i) c.Blit(ImageChain::kSource, a);
         },
         true, true},
    };
    ImageChain chain;
    for (const Case& c : cases) {
        chain.Begin(Sized(320, 180), nullptr);
        c.record(chain);
        EXPECT_EQ(chain.Broken(), c.broken) << c.what;
        EXPECT_EQ(chain.LeavesPictureAsDrawn(), c.asDrawn) << c.what;
    }
    // A new frame starts clean and lets go of the last frame's materials.
    chain.Begin(Sized(320, 180), nullptr);
    chain.Blit(ImageChain::kSource, ImageChain::kDestination, material, 1);
    // One owner is this test and the other is the recorded step. The lambdas above hold the
    // material by reference and do not count.
    EXPECT_EQ(material.use_count(), 2);
    chain.Begin(Sized(320, 180), nullptr);
    EXPECT_TRUE(chain.Steps().empty());
    EXPECT_EQ(material.use_count(), 1);
}

TEST(ImageChain, TemporariesAreAtLeastOnePixelAndTheScreenIsThePicturesSize) {
    ImageChain chain;
    chain.Begin(Sized(1280, 720), nullptr);
    // Sizes of 0 and -3 are both raised to 1, so an effect may divide a small picture without
    // checking the result.
    const ImageId a = chain.GetTemporary(Sized(0, -3));
    EXPECT_EQ(a, 2);
    EXPECT_EQ(chain.Desc(a).width, 1);
    EXPECT_EQ(chain.Desc(a).height, 1);
    EXPECT_EQ(chain.Desc(ImageChain::kDestination).width, 1280);
    EXPECT_EQ(chain.Desc(ImageChain::kDestination).height, 720);
    EXPECT_EQ(chain.Device().name, ""); // no device named
}

// Records one copy down to a quarter, so a test sees who was asked.
struct QuarterEffect : ImageEffect {
    int calls = 0;
    void OnRenderImage(ImageChain& chain) override {
        ++calls;
        const ImageDesc& picture = chain.Desc(ImageChain::kSource);
        // A 640 by 360 picture gives 160 by 90. The division is whole, so a side below 4 gives 0
        // and relies on the chain to raise it to one pixel.
        const ImageId a = chain.GetTemporary(Sized(picture.width / 4, picture.height / 4));
        chain.Blit(ImageChain::kSource, a);
        chain.Blit(a, ImageChain::kDestination);
        chain.Release(a);
    }
};

// Takes an image and records a copy into it, id 2, before throwing, so that the stage is left with
// a half-made chain to discard.
struct ThrowingEffect : ImageEffect {
    void OnRenderImage(ImageChain& chain) override {
        chain.GetTemporary(Sized(8, 8));
        chain.Blit(ImageChain::kSource, 2);
        throw std::runtime_error("effect failed");
    }
};

// The render stage asks the first enabled effect on the main camera's
// object, and only when it draws.
class ImageEffectStageTest : public ::testing::Test {
protected:
    void SetUp() override {
        stage.Install(engine);
        stage.SetViewport(640, 360);
        stage.SetDevice({"Test GPU", true});
        SceneObject& camera = engine.GetScene().CreateObject("Main Camera");
        camera.SetTag(Camera::MainCameraTag);
        camera.AddBehaviour<Camera>();
        // Two effects on one object: the order in which they are added decides which is asked
        // first.
        first = &camera.AddBehaviour<QuarterEffect>();
        second = &camera.AddBehaviour<QuarterEffect>();
        SceneObject& other = engine.GetScene().CreateObject("Other Camera");
        // This camera has no main camera tag, so its effect must stay unasked whatever its depth.
        other.AddBehaviour<Camera>().depth = 1;
        elsewhere = &other.AddBehaviour<QuarterEffect>();
    }
    void Frame() { engine.RunFrame(1.0 / 60.0); }
    // Shows the chain of the latest frame, so call Frame before reading it.
    const ImageChain& Chain() const { return stage.Frame().image; }

    Engine engine;
    RenderStage stage;
    QuarterEffect* first = nullptr;
    QuarterEffect* second = nullptr;
    QuarterEffect* elsewhere = nullptr;
};

TEST_F(ImageEffectStageTest, TheMainCamerasFirstEnabledEffectRecordsWhenTheStageDraws) {
    Frame(); // headless: no picture, nobody asked
    EXPECT_EQ(first->calls, 0);
    EXPECT_TRUE(Chain().Steps().empty());

    stage.SetDrawing(true);
    Frame();
    EXPECT_EQ(first->calls, 1);
    EXPECT_EQ(second->calls, 0);
    EXPECT_EQ(elsewhere->calls, 0);
    ASSERT_EQ(Chain().Steps().size(), 3u);
    EXPECT_EQ(Chain().Desc(2).width, 160);
    EXPECT_EQ(Chain().Desc(2).height, 90);
    EXPECT_EQ(Chain().Device().name, "Test GPU");

    // A disabled effect is passed over, and the next one on the same object takes its place.
    first->SetEnabled(false);
    Frame();
    EXPECT_EQ(second->calls, 1);
    // The other camera's effect is still enabled here, but the stage does not turn to it when the
    // main camera has none left.
    second->SetEnabled(false);
    Frame();
    EXPECT_TRUE(Chain().Steps().empty()); // last frame's steps are gone
}

TEST_F(ImageEffectStageTest, AnEffectThatThrowsLeavesThePictureAsDrawn) {
    // With both of these off, the throwing effect added below is the first enabled one.
    first->SetEnabled(false);
    second->SetEnabled(false);
    // Has the exception logged instead of passed on, as otherwise it would leave Frame and end the
    // test.
    engine.GetScene().SetRethrow(false);
    Camera::Main(engine.GetScene())->Object().AddBehaviour<ThrowingEffect>();
    stage.SetDrawing(true);
    LogCapture log;
    Frame();
    EXPECT_EQ(log.Count(LogLevel::Error), 1);
    // The copy recorded before the throw is dropped too, so no half-finished effect gets drawn.
    EXPECT_TRUE(Chain().Steps().empty());
    EXPECT_TRUE(Chain().LeavesPictureAsDrawn());
}

} // namespace
