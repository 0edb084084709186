// The drive's skid marks drawn: the scripted drive of the demo runs on an
// offscreen context up to the end of the swing, and a camera above the
// police car draws it and the marks it laid into drive-skidmarks.png (in
// the temporary folder; kept when KESTRINE_KEEP_PNG is set). The marks must
// darken the road and the car must be in the picture: drawn again without
// either, the pixels change.
#include "core/runner/ServiceLocator.h"
#include "host/desktop/UiDrawBuilder.h"
#include "host/render/MeshRenderer.h"
#include "host/render/RenderStage.h"
#include "host/scene/Scene.h"
#include "tests/support/EmptyLanes.h"
#include "tests/support/OffscreenStartScene.h"
#include "tests/support/SeatInCar.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>

using namespace Host;

namespace {

constexpr int kWidth = 960, kHeight = 540;

// Pixels of `b` darker than in `a` by more than `by` on every channel.
int Darkened(const Desktop::Image& a, const Desktop::Image& b, int by) {
    int n = 0;
    for (size_t i = 0; i + 2 < a.pixels.size() && i + 2 < b.pixels.size(); i += 4)
        n += a.pixels[i] - b.pixels[i] > by && a.pixels[i + 1] - b.pixels[i + 1] > by &&
             a.pixels[i + 2] - b.pixels[i + 2] > by;
    return n;
}

int Differing(const Desktop::Image& a, const Desktop::Image& b) {
    int n = 0;
    for (size_t i = 0; i + 2 < a.pixels.size() && i + 2 < b.pixels.size(); i += 4)
        n += a.pixels[i] != b.pixels[i] || a.pixels[i + 1] != b.pixels[i + 1] || a.pixels[i + 2] != b.pixels[i + 2];
    return n;
}

TEST(DriveSkidmarksPicture, TheCarAndItsMarksAreInThePicture) {
    using Kestrine::Testing::OffscreenRun;
    const std::string png = (std::filesystem::temp_directory_path() / "drive-skidmarks.png").string();
    const OffscreenRun run = Kestrine::Testing::WithOffscreenStartScene(
        kWidth, kHeight, 60,
        [&](Engine& engine, Desktop::GlRenderer& renderer, Desktop::RenderTarget& target) {
            SceneObject* car = engine.GetScene().FindObject("Parked Police 6");
            ASSERT_NE(car, nullptr);
            ASSERT_EQ(Kestrine::Testing::SeatPlayerInCar(*car), "");
            // The drive is not about traffic: the whole city's lanes are emptied
            // at once, else its cars cross in front of the police car and come
            // down the lane it drives up.
            Host::Ecs::World* world = nullptr;
            ASSERT_TRUE(Kestrine::ServiceLocator::TryGet(world) && world);
            Kestrine::Testing::EmptyTheLanes(*world, Vector3(0.0f), 100.0f);
            while (engine.GetTime().RealTimeSinceStart() < 10.5) engine.RunFrame(Engine::kDefaultHeadlessDelta);
            auto* marks = engine.GetScene().FindFirst<Kestrine::Skidmarks>();
            ASSERT_NE(marks, nullptr);
            const Vector3 at = car->GetTransform().Position();
            const Vector3 eye = at + Vector3(0.0f, 11.0f, -9.0f);
            RenderStage stage;
            stage.SetViewport(kWidth, kHeight);
            stage.SetDrawing(true);
            stage.SetCameraProvider([=](DrawCamera& camera, float aspect) {
                camera = DrawCamera::FromPose(eye, LookRotation(at - eye), 60.0f, aspect);
                return true;
            });
            auto draw = [&] {
                stage.Run(engine.GetScene(), 0.0f);
                renderer.Draw(stage.Frame(), kWidth, kHeight);
                renderer.Finish();
                return target.Read();
            };
            const Desktop::Image picture = draw();
            ASSERT_TRUE(Desktop::WritePng(png, picture));
            std::cout << "drive picture: " << png << "\n";
            MeshRenderer* markRenderer = marks->Object().GetBehaviour<MeshRenderer>();
            ASSERT_NE(markRenderer, nullptr);
            markRenderer->SetEnabled(false);
            const Desktop::Image unmarked = draw();
            markRenderer->SetEnabled(true);
            auto* record = car->GetBehaviour<Kestrine::CarLink>();
            ASSERT_NE(record, nullptr);
            record->value.carHolder.Get()->SetActive(false);
            const Desktop::Image carless = draw();
            record->value.carHolder.Get()->SetActive(true);
            EXPECT_GT(Darkened(unmarked, picture, 4), 300) << "the marks do not darken the road";
            EXPECT_GT(Differing(carless, picture), 3000) << "the car is not in view";
        },
        {"--seed", "1", "--input-script", std::string(KESTRINE_CONTENT_DIR) + "/Input/DriveDownTheStreet.txt"});
    if (run == OffscreenRun::NoOpenGl) GTEST_SKIP() << "no OpenGL";
    EXPECT_EQ(run, OffscreenRun::Ran) << "the start scene did not run";
    if (!std::getenv("KESTRINE_KEEP_PNG")) std::filesystem::remove(png);
}

} // namespace
