// The image chain carried out on the GPU between the world and the UI: the
// blur softens the drawn world, keeps its colours, leaves the UI over it
// sharp, and reuses its images from frame to frame.
#include "host/desktop/GlRenderer.h"
#include "host/desktop/OffscreenContext.h"
#include "host/desktop/RenderTarget.h"
#include "host/log/Log.h"
#include "host/render/Primitives.h"
#include "tests/support/PictureSharpness.h"

#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

using namespace Host;
using namespace Host::Desktop;

namespace {

using Kestrine::Testing::HardEdges;

// Each test gets a fresh fixture: SetUp builds a GL context, renderer, offscreen target and a draw
// list with no image chain; RecordBlur adds the chain, and Render draws the list and reads the
// pixels back. No chain or pooled image carries over between tests.
class ImagePassTest : public ::testing::Test {
protected:
    static constexpr int kWidth = 320, kHeight = 180;

    void SetUp() override {
        std::string error;
        context = OffscreenContext::Create(&error);
        ASSERT_TRUE(context) << error;
        ASSERT_TRUE(renderer.Initialize(&error)) << error;
        target = std::make_unique<RenderTarget>(kWidth, kHeight);
        ASSERT_TRUE(target->IsComplete());
        const Quaternion down = glm::angleAxis(glm::radians(25.0f), Vector3(1, 0, 0));
        // Turned 25 degrees about x, +z points downwards: from height 6 that line reaches height 1
        // about 5 / tan(25) = 10.7 units ahead, close to the row at z = 0.
        list.camera = DrawCamera::FromPose({0, 6, -12}, down, 60.0f, float(kWidth) / kHeight);
        list.camera.background = {0, 0, 0, 1};
        // A row of bright and dark blocks: hard edges everywhere.
        for (int i = -5; i <= 5; ++i) {
            MeshDraw d;
            d.mesh = Primitives::Get(PrimitiveType::Cube);
            d.localToWorld = glm::translate(Matrix4x4(1.0f), Vector3(i * 1.6f, 1, 0));
            d.color = i % 2 ? Color(0.9f, 0.2f, 0.1f, 1) : Color(0.2f, 0.9f, 0.3f, 1);
            d.unlit = true;
            list.meshes.push_back(d);
        }
        list.AddUiRect({10, 10}, {110, 40}, {0.1f, 0.3f, 0.9f, 1});
        blur = std::make_shared<Material>("blur");
        blur->shader = "Blur";
        blur->SetFloat(Material::PropertyToID("_BlurScale"), 1.0f);
    }
    // Down to a quarter, blurred along x, then along y onto the screen.
    void RecordBlur(std::shared_ptr<const Material> material, ImageFormat format) {
        ImageDesc picture;
        picture.width = kWidth;
        picture.height = kHeight;
        list.image.Begin(picture, nullptr);
        ImageDesc reduced = picture;
        reduced.width = kWidth / 4;
        reduced.height = kHeight / 4;
        reduced.format = format;
        const ImageId a = list.image.GetTemporary(reduced);
        list.image.Blit(ImageChain::kSource, a);
        // A second image, because the x pass reads the first while it writes. At a quarter of 320
        // x 180, both are 80 x 45.
        const ImageId b = list.image.GetTemporary(reduced);
        list.image.Blit(a, b, material, 0);
        list.image.Discard(ImageChain::kSource);
        list.image.Blit(b, ImageChain::kDestination, material, 1);
        // Released only after the last blit that reads them; the y pass above still needs b.
        list.image.Release(b);
        list.image.Release(a);
    }
    Image Render() {
        target->Bind();
        renderer.Draw(list, target->Width(), target->Height());
        Image image = target->Read();
        if (const char* dump = std::getenv("KESTRINE_DUMP_PNG")) WritePng(dump, image);
        return image;
    }
    static Vector3 Mean(const Image& image) {
        Vector3 sum(0.0f);
        for (size_t i = 0; i + 3 < image.pixels.size(); i += 4)
            sum += Vector3(image.pixels[i], image.pixels[i + 1], image.pixels[i + 2]);
        return sum / float(image.width * image.height);
    }

    // Declared first, so destroyed last: members go in reverse order, and the renderer and target
    // must free their GL objects while the context still exists.
    std::unique_ptr<OffscreenContext> context;
    GlRenderer renderer;
    std::unique_ptr<RenderTarget> target;
    DrawList list;
    std::shared_ptr<Material> blur;
};

TEST_F(ImagePassTest, TheBlurSoftensTheWorldKeepsItsColoursAndNotTheUi) {
    const Image sharp = Render();
    const Kestrine::Testing::PixelBox world{0, 60, kWidth, kHeight}; // below the panel
    const int sharpEdges = HardEdges(sharp, world);
    // Guards the ratio below: with few edges to begin with, a drop to a twentieth would prove
    // little. At 201 edges the integer division gives 10, so the soft picture must have fewer than
    // 10.
    ASSERT_GT(sharpEdges, 200);
    EXPECT_EQ(renderer.Images().PassesDrawn(), 0);

    for (const ImageFormat format : {ImageFormat::RgbaHalf, ImageFormat::Rgba8, ImageFormat::Default}) {
        SCOPED_TRACE(static_cast<int>(format));
        RecordBlur(blur, format);
        const Image soft = Render();
        // Three blits are recorded, but the plain copy into the small image has no material and is
        // not counted, which leaves the x and y passes.
        EXPECT_EQ(renderer.Images().PassesDrawn(), 2);
        EXPECT_LT(HardEdges(soft, world), sharpEdges / 20);
        const Vector3 before = Mean(sharp), after = Mean(soft);
        for (int c = 0; c < 3; ++c) EXPECT_NEAR(after[c], before[c], 4.0f) << c;
        // The panel is drawn after the blur: every pixel of it its own colour.
        EXPECT_EQ(soft.CountNear({0.1f, 0.3f, 0.9f, 1}, 2), 100 * 30);
    }
}

TEST_F(ImagePassTest, SettledFramesReuseTheirImages) {
    RecordBlur(blur, ImageFormat::RgbaHalf);
    Render();
    const size_t pooled = renderer.Images().PooledImages();
    // One pooled image for each temporary that RecordBlur takes. Frames that failed to reuse them
    // would push the count past 2 in the loop below.
    EXPECT_EQ(pooled, 2u);
    for (int i = 0; i < 3; ++i) {
        RecordBlur(blur, ImageFormat::RgbaHalf);
        Render();
    }
    EXPECT_EQ(renderer.Images().PooledImages(), pooled);
}

TEST_F(ImagePassTest, AnUnknownShaderOrABrokenChainLeavesThePictureAsDrawn) {
    const Image sharp = Render();
    auto unknown = std::make_shared<Material>("odd");
    unknown->shader = "NoSuchShader";
    LogCapture log;
    RecordBlur(unknown, ImageFormat::Rgba8);
    Render();
    RecordBlur(unknown, ImageFormat::Rgba8);
    Render();
    // Two frames use the unknown shader, yet one warning is expected: the failure is reported
    // once, not once per frame.
    EXPECT_EQ(log.Count(LogLevel::Warning), 1) << log.Text();
    EXPECT_EQ(renderer.Images().PassesDrawn(), 0);

    RecordBlur(blur, ImageFormat::Rgba8);
    list.image.Blit(ImageChain::kSource, 7); // no such image
    ASSERT_TRUE(list.image.Broken());
    // One bad blit drops the whole chain, including the valid blur before it. Pixels are compared
    // exactly, so even a faint softening would fail.
    EXPECT_TRUE(Render().pixels == sharp.pixels);
}

} // namespace
