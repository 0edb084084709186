/*
 * Checks two services: the reader of the build info resource and the camera blur. The blur's rules
 * for size and texture format are static functions and are tried on tables of plain values. The
 * recording tests instead build an engine with a render stage and a tagged camera, run a frame and
 * read back the image chain that the stage kept. The sizes expected there follow from the size
 * rule, so a change to that rule has to be carried into both tables.
 */
#include "host/camera/Camera.h"
#include "host/log/Log.h"
#include "host/render/RenderStage.h"
#include "host/scene/Engine.h"
#include "host/scene/SceneObject.h"
#include "services/blur/BlurCamera.h"
#include "services/buildinfo/AppBuildInfo.h"

#include <gtest/gtest.h>

#include <limits>

namespace Kestrine {
namespace {

// Reads the resource built into this binary, so the test checks the shape of the values and not
// the values themselves.
TEST(AppBuildInfo, ThisBuildsResourceNamesItsVersionCommitAndTime) {
    AppBuildInfo info;
    ASSERT_TRUE(AppBuildInfo::TryReadInfo(info));
    // The fields are optionals that the lines below dereference, so an empty one has to stop the
    // test here.
    ASSERT_TRUE(info.BuildNumber && info.BuildBranch && info.BuildTime);
    // Searching backwards from position 0 can match only at the very start, which makes this a
    // prefix test.
    EXPECT_EQ(info.BuildNumber->rfind("0.1.0+", 0), 0u) << *info.BuildNumber;
    // The prefix is six characters long, so a larger size means that something follows the plus
    // sign.
    EXPECT_GT(info.BuildNumber->size(), 6u);
    EXPECT_FALSE(info.BuildBranch->empty());
    // Ten characters of date, the T, eight of time and the Z make 20.
    EXPECT_EQ(info.BuildTime->size(), 20u) << *info.BuildTime; // 2026-01-02T03:04:05Z
}

TEST(AppBuildInfo, AMissingOrMalformedResourceReadsAsNullWithOneLogLine) {
    struct Case {
        const char* what;
        // An empty optional stands for an absent resource, which fails silently; text that is
        // present but cannot be read fails with a warning.
        std::optional<std::string_view> text;
        bool ok;
        bool logged;
    };
    const Case cases[] = {
        {"none", std::nullopt, false, false},
        {"not JSON", "{\"BuildNumber\": ", false, true},
        {"an array", "[1, 2]", false, true},
        {"a number where a string goes", R"({"BuildNumber": 7})", false, true},
        {"nested too deep", std::string_view("[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[["), false, true},
        {"partial", R"({"BuildBranch": "main"})", true, false},
    };
    for (const Case& c : cases) {
        Host::LogCapture log;
        AppBuildInfo info;
        // No case supplies a BuildTime, so this leftover has to be gone afterwards. It shows that
        // the reader resets the fields on failure and on a partial resource alike, and does not
        // merge into what the caller passed.
        info.BuildTime = "stale";
        EXPECT_EQ(AppBuildInfo::TryReadInfo(c.text, info), c.ok) << c.what;
        EXPECT_FALSE(info.BuildNumber) << c.what;
        EXPECT_FALSE(info.BuildTime) << c.what;
        // The one case that succeeds is also the one that yields a branch, so the same flag serves
        // for both expectations.
        EXPECT_EQ(info.BuildBranch.has_value(), c.ok) << c.what;
        EXPECT_EQ(log.Count(Host::LogLevel::Warning), c.logged ? 1 : 0) << c.what;
    }
}

// The width is 256 divided by the scale, the height follows the source's proportions, and both are
// cut to whole pixels and kept at 1 or more. For 1920x1080 at scale 3, 256 / 3 gives 85, and 1080
// * 85 / 1920 = 47.8 gives 47.
TEST(BlurCamera, BlursAtAboutTwoHundredFiftySixPixelsWideOverTheScaleAndNeverAtZero) {
    struct Case {
        int width, height;
        float scale;
        BlurImageSize size;
    };
    // NaN makes every ordered comparison false, so a guard written as "scale <= 0" would let it
    // through; the table wants it treated like zero.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Case cases[] = {
        {1080, 2400, 1.0f, {256, 568}},
        {1920, 1080, 2.0f, {128, 72}},
        {1920, 1080, 3.0f, {85, 47}},
        {4000, 10, 1.0f, {256, 1}},       // a very wide source still has a row
        {1920, 1080, 512.0f, {1, 1}},     // past 256 the width stays 1
        {1920, 1080, 0.0f, {1920, 1080}}, // no scale: the source's own width
        {1920, 1080, -2.0f, {1920, 1080}},
        {1920, 1080, nan, {1920, 1080}},
        {100, 50, 1e-9f, {256, 128}}, // never past 256 or the source, whichever is more
        {0, 0, 1.0f, {256, 1}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(BlurCamera::BlurSize(c.width, c.height, c.scale), c.size)
            << c.width << "x" << c.height << " at " << c.scale;
}

// The device name is matched in any letter case and anywhere in the string, and it comes before
// the half float flag: the first row supports half floats and still gets the default format. The
// T760 row shows that a similar model number is not enough.
TEST(BlurCamera, TheMaliT720GetsTheDefaultFormatOthersHalfFloatWhereItRenders) {
    struct Case {
        const char* device;
        bool halfFloat;
        BlurImageFormat format;
    };
    const Case cases[] = {
        {"Mali-T720", true, BlurImageFormat::Default},
        {"ARM mali-t720 MP2", false, BlurImageFormat::Default},
        {"Mali-T760", true, BlurImageFormat::RgbaHalf},
        {"Mesa Intel(R) UHD Graphics", false, BlurImageFormat::Rgba8},
    };
    for (const Case& c : cases) EXPECT_EQ(BlurCamera::ChooseFormat(c.device, c.halfFloat), c.format) << c.device;
}

// What the blur records for the renderer each drawn frame: the picture
// copied down to the rule's size, pass 0 into a second image of that size,
// pass 1 onto the screen, both images given back; "_BlurScale" is the scale.
TEST(BlurCamera, RecordsTheDownscaleAndBothPassesAtTheRulesSize) {
    using Host::ImageChain;
    using Kind = Host::ImageStep::Kind;
    struct Case {
        int width, height;
        float intensity;
        const char* device;
        BlurImageSize size;
        BlurImageFormat format;
        // The value the material must hold after the frame. It equals the intensity except at
        // zero, where the smallest positive normal float takes its place, so the shader is not
        // handed a zero scale.
        float scale;
    };
    const Case cases[] = {
        {1080, 2400, 1.0f, "llvmpipe (LLVM 15.0.6, 256 bits)", {256, 568}, BlurImageFormat::RgbaHalf, 1.0f},
        {1280, 720, 2.0f, "llvmpipe", {128, 72}, BlurImageFormat::RgbaHalf, 2.0f},
        {1280, 720, 1.0f, "Mali-T720", {256, 144}, BlurImageFormat::Default, 1.0f},
        {4000, 10, 1.0f, "llvmpipe", {256, 1}, BlurImageFormat::RgbaHalf, 1.0f},
        {1280, 720, 0.0f, "llvmpipe", {1280, 720}, BlurImageFormat::RgbaHalf, std::numeric_limits<float>::min()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + " on " + c.device);
        Host::Engine engine;
        Host::RenderStage stage;
        // Once installed, the stage draws as part of RunFrame, so the test never runs it by hand.
        stage.Install(engine);
        stage.SetDrawing(true);
        stage.SetViewport(c.width, c.height);
        stage.SetDevice({c.device, true});
        Host::SceneObject& camera = engine.GetScene().CreateObject("Camera");
        camera.SetTag(Host::Camera::MainCameraTag);
        camera.AddBehaviour<Host::Camera>();
        BlurCamera& blur = camera.AddBehaviour<BlurCamera>();
        // The settings go in while the blur is off, so that enabling it finds the final shader and
        // intensity.
        blur.SetEnabled(false);
        blur.bMat.shader = "Blur";
        blur.blurIntensity = c.intensity;
        blur.SetEnabled(true);
        engine.RunFrame(1.0 / 60.0);

        const ImageChain& chain = stage.Frame().image;
        ASSERT_FALSE(chain.Broken());
        const auto steps = chain.Steps();
        ASSERT_EQ(steps.size(), 6u);
        // Read together with the sources below: copy the picture into image 2, run pass 0 from 2
        // into 3, discard the source picture, run pass 1 from 3 to the destination, then release 3
        // before 2. The source can be dropped as early as the third step because the last pass
        // reads only image 3.
        const Kind kinds[] = {Kind::Copy, Kind::Pass, Kind::Discard, Kind::Pass, Kind::Release, Kind::Release};
        const int sources[] = {ImageChain::kSource, 2, ImageChain::kSource, 3, 3, 2};
        for (size_t i = 0; i < steps.size(); ++i) {
            EXPECT_EQ(steps[i].kind, kinds[i]) << i;
            EXPECT_EQ(steps[i].source, sources[i]) << i;
        }
        EXPECT_EQ(steps[0].destination, 2);
        EXPECT_EQ(steps[1].destination, 3);
        EXPECT_EQ(steps[1].pass, 0);
        EXPECT_EQ(steps[3].destination, ImageChain::kDestination);
        EXPECT_EQ(steps[3].pass, 1);
        // Both images were released by the recorded steps, yet their descriptions can still be
        // read from the chain.
        for (const Host::ImageId image : {2, 3}) {
            const Host::ImageDesc& desc = chain.Desc(image);
            EXPECT_EQ((BlurImageSize{desc.width, desc.height}), c.size);
            EXPECT_EQ(desc.format, c.format);
            EXPECT_EQ(desc.samples, 1);
            EXPECT_EQ(desc.depthBits, 0);
        }
        // The last pass samples this small image while filling the whole screen, so its filter
        // decides how smooth the enlarged picture looks.
        EXPECT_EQ(chain.Desc(3).filter, Host::ImageFilter::Bilinear);
        EXPECT_EQ(steps[1].material->shader, "Blur");
        EXPECT_EQ(steps[1].material->GetFloat(Host::Material::PropertyToID(BlurCamera::BlurScaleParam)), c.scale);
    }
}

// The two ways of not blurring leave different records: an enabled blur whose material names no
// shader still takes part and costs one copy, while a disabled one adds no step at all.
TEST(BlurCamera, WithoutAMaterialOrSwitchedOffThePictureIsLeftAsDrawn) {
    Host::Engine engine;
    Host::RenderStage stage;
    stage.Install(engine);
    stage.SetDrawing(true);
    Host::SceneObject& camera = engine.GetScene().CreateObject("Camera");
    camera.SetTag(Host::Camera::MainCameraTag);
    camera.AddBehaviour<Host::Camera>();
    BlurCamera& blur = camera.AddBehaviour<BlurCamera>(); // no shader named
    engine.RunFrame(1.0 / 60.0);
    EXPECT_TRUE(stage.Frame().image.LeavesPictureAsDrawn());
    EXPECT_EQ(stage.Frame().image.Steps().size(), 1u); // the plain copy

    // The shader is named only once the blur is off, so the empty chain can be put down to the
    // disabled state and not to a missing material.
    blur.SetEnabled(false);
    blur.bMat.shader = "Blur";
    engine.RunFrame(1.0 / 60.0);
    EXPECT_TRUE(stage.Frame().image.Steps().empty());
}

} // namespace
} // namespace Kestrine
