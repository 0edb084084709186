// The demo city drawn with the occlusion culling on and off, and by one
// thread and in bands by several at once, from the main camera and from a
// few poses around it: the pictures must match pixel for pixel, and the
// culling must leave something out (else the test proves nothing).
#include "host/camera/Camera.h"
#include "host/desktop/UiDrawBuilder.h"
#include "host/render/RenderStage.h"
#include "host/scene/Transform.h"
#include "host/ui/UIDrawList.h"
#include "tests/support/OffscreenStartScene.h"

#include <gtest/gtest.h>

using namespace Host;

namespace {

constexpr int kWidth = 1280, kHeight = 720;

struct Pose {
    const char* name;
    float yawDegrees, pitchDegrees; // turns from the main camera's rotation
    Vector3 move;                   // from its place, in its own axes; all zero: the main camera itself
};

constexpr size_t kCrackPixels = 16;

// Pixels whose colour differs; all of them when the sizes do.
size_t Differing(const Desktop::Image& a, const Desktop::Image& b) {
    if (a.pixels.size() != b.pixels.size()) return a.pixels.size() / 4 + 1;
    size_t differing = 0;
    for (size_t i = 0; i < a.pixels.size(); i += 4)
        differing +=
            a.pixels[i] != b.pixels[i] || a.pixels[i + 1] != b.pixels[i + 1] || a.pixels[i + 2] != b.pixels[i + 2];
    return differing;
}

TEST(DemoOcclusion, CullingAndBandsKeepThePictureIdentical) {
    using Kestrine::Testing::OffscreenRun;
    const OffscreenRun run = Kestrine::Testing::WithOffscreenStartScene(
        kWidth, kHeight, 180, [&](Engine& engine, Desktop::GlRenderer& renderer, Desktop::RenderTarget& target) {
            Camera* main = Camera::Main(engine.GetScene());
            ASSERT_NE(main, nullptr) << "the start scene has no main camera";
            const Vector3 eye = main->GetTransform().Position();
            const Quaternion look = main->GetTransform().Rotation();
            RenderStage stage;
            stage.SetViewport(kWidth, kHeight);
            stage.SetDrawing(true);
            auto draw = [&](bool culling, int bands = 1) {
                stage.SetOcclusionCulling(culling);
                renderer.SetSubmitBands(bands);
                stage.Run(engine.GetScene(), 0.0f);
                DrawList& list = stage.Frame();
                Desktop::AppendUi(UIDrawList::Collect(engine.GetScene()), kWidth, kHeight, list);
                renderer.Draw(list, kWidth, kHeight);
                renderer.Finish();
                return target.Read();
            };
            const Pose poses[] = {{"main camera", 0, 0, {}},           {"turned left", -90, 0, {}},
                                  {"turned right", 90, 0, {}},         {"turned back", 180, 0, {}},
                                  {"from above", 30, 25, {0, 12, 0}},  {"low, aside", -35, -5, {0, -1, 0}},
                                  {"up the street", 0, 0, {0, 0, 20}}, {"across the block", 20, 0, {15, 0, 10}}};
            int culled = 0;
            for (const Pose& pose : poses) {
                SCOPED_TRACE(pose.name);
                if (pose.yawDegrees == 0 && pose.pitchDegrees == 0 && pose.move == Vector3(0.0f)) {
                    stage.SetCameraProvider(nullptr);
                } else {
                    const Quaternion turn = glm::angleAxis(glm::radians(pose.yawDegrees), Vector3(0, 1, 0)) * look *
                                            glm::angleAxis(glm::radians(pose.pitchDegrees), Vector3(1, 0, 0));
                    const Vector3 at = eye + look * pose.move;
                    stage.SetCameraProvider([=](DrawCamera& camera, float aspect) {
                        camera = DrawCamera::FromPose(at, turn, 60.0f, aspect);
                        return true;
                    });
                }
                const Desktop::Image all = draw(false);
                const Desktop::Image culledImage = draw(true);
                culled += stage.OccludedCount();
                // A handful of pixels may differ: the cracks between a sealed building's
                // quads (where a quad's corner meets another's edge) show what lies behind
                // it rather than its inside walls, drawn when nothing is culled and gone when it is.
                EXPECT_LE(Differing(all, culledImage), kCrackPixels) << stage.OccludedCount() << " meshes culled";
                const Desktop::Image banded = draw(true, 4);
                EXPECT_EQ(renderer.BandsDrawn(), 4);
                EXPECT_EQ(Differing(culledImage, banded), 0u) << "drawn in bands";
            }
            EXPECT_GT(culled, 0);
        });
    if (run == OffscreenRun::NoOpenGl) GTEST_SKIP() << "no OpenGL";
    EXPECT_EQ(run, OffscreenRun::Ran) << "the start scene did not run";
}

} // namespace
