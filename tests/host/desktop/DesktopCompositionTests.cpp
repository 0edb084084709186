/*
 * Runs the whole application in-process, from command-line arguments to exit code, and judges it
 * by the files and text it leaves behind. The fixture writes a small scene to a temporary content
 * folder and fills a composition with the behaviours that scene names. Run then passes both to
 * RunApp, and the tests read back the PNG, the captured output or the exit code.
 */
#include "host/app/AppRun.h"
#include "host/camera/Camera.h"
#include "host/desktop/Desktop.h"
#include "host/desktop/DesktopComposition.h"
#include "host/desktop/Image.h"
#include "host/ui/Canvas.h"
#include "host/ui/Image.h"
#include "host/ui/RectTransform.h"
#include "host/ui/Screen.h"
#include "tests/support/PixelCount.h"
#include "tests/support/TempContent.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <unistd.h>

using namespace Host;

namespace {

using Kestrine::Testing::CountPixels;

class DesktopCompositionTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The panel's anchors coincide at the top left corner, so its sizeDelta is its full size:
        // 160 by 50 pixels whatever the picture size. The pixel counts in the tests rely on this.
        content.Write("Scenes/Corner.json", R"({ "objects": [
            { "name": "Camera", "tag": "Primary", "position": [0, 12, -30], "euler": [15, 0, 0],
              "behaviours": [ { "type": "Camera" } ] },
            { "name": "Ground", "scale": [10, 1, 10], "behaviours": [ { "type": "MeshRenderer", "fields": {
                "primitive": "Plane", "color": [0.25, 0.65, 0.25, 1] } } ] },
            { "name": "Building", "position": [0, 8, 10], "scale": [10, 16, 10], "behaviours": [
                { "type": "MeshRenderer", "fields": { "primitive": "Cube", "color": [0.85, 0.3, 0.2, 1] } } ] },
            { "name": "HUD", "behaviours": [ { "type": "Canvas" },
                { "type": "RectTransform", "fields": { "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0] } } ],
              "children": [ { "name": "Panel", "behaviours": [
                { "type": "RectTransform", "fields": { "anchorMin": [0, 1], "anchorMax": [0, 1], "pivot": [0, 1],
                    "anchoredPosition": [20, -20], "sizeDelta": [160, 50] } },
                { "type": "Image", "fields": { "color": [0.1, 0.2, 0.6, 1] } } ] } ] }
        ] })");
        // The registered names must match the "type" strings in the scene above.
        composition.compose = [](AppContext& app) {
            app.behaviours.Register<Camera>("Camera");
            app.behaviours.Register<Canvas>("Canvas");
            app.behaviours.Register<RectTransform>("RectTransform");
            app.behaviours.Register<Host::Image>("Image");
            return AppExitOk;
        };
        Desktop::AddToComposition(composition);
    }
    // Screen is static state that outlives the fixture, so it is reset to keep one run from
    // affecting the next test.
    void TearDown() override { Screen::Reset(); }
    int Run(std::vector<std::string> args) {
        args.insert(args.begin(), {"kestrine", "--content", dir.string(), "--scene", "Scenes/Corner"});
        std::vector<char*> argv;
        // The pointers refer to the strings inside args, so they are collected only after the
        // insert above, which may move those strings. args must not change until RunApp returns.
        for (std::string& a : args) argv.push_back(a.data());
        return RunApp(static_cast<int>(argv.size()), argv.data(), composition);
    }

    // Members are initialised in the order declared, and dir reads content, so content has to stay
    // first.
    ContentTest::TempContent content;
    std::filesystem::path dir = content.Root();
    AppComposition composition;
};

TEST_F(DesktopCompositionTest, ScreenshotOfTheLoadedScene) {
    const std::string png = (dir / "shot.png").string();
    ASSERT_EQ(Run({"--screenshot", png, "--frames", "2", "--size", "480x270"}), 0);
    const Desktop::Image image = Desktop::ReadPng(png);
    ASSERT_EQ(image.width, 480);
    ASSERT_EQ(image.height, 270);
    const int total = 480 * 270;
    // Shading changes the scene's colours, so building and ground are recognised by which channel
    // dominates, and need only fill a share of the 129600 pixels: over 6480 and 12960.
    EXPECT_GT(CountPixels(image, [](int r, int g, int b) { return r > 120 && r > 2 * g && r > 2 * b; }), total / 20)
        << "building";
    EXPECT_GT(CountPixels(image, [](int r, int g, int b) { return g > 80 && g > r + 40 && g > b + 40; }), total / 10)
        << "ground";
    // The panel is flat and drawn over the scene, so its count is exact: 8000 pixels, within a
    // tolerance of 2 for rounding. Anything covering part of it would fail here.
    EXPECT_EQ(image.CountNear({0.1f, 0.2f, 0.6f, 1}, 2), 160 * 50) << "panel";
}

// A headless run asked for a picture draws its last frame at the default
// size and still prints its summary.
TEST_F(DesktopCompositionTest, AHeadlessRunWithAScreenshotWritesItAndItsSummary) {
    const std::string png = (dir / "headless.png").string();
    testing::internal::CaptureStdout();
    ASSERT_EQ(Run({"--headless", "--screenshot", png, "--frames", "2"}), 0);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("frames run: 2"), std::string::npos) << out;
    const Desktop::Image image = Desktop::ReadPng(png);
    // No --size was given. The larger picture leaves the panel's 8000 pixels unchanged.
    EXPECT_EQ(image.width, 1280);
    EXPECT_EQ(image.height, 720);
    EXPECT_EQ(image.CountNear({0.1f, 0.2f, 0.6f, 1}, 2), 160 * 50) << "panel";
}

TEST_F(DesktopCompositionTest, BadSizeAndUnwritableFileFail) {
    // The two failures have separate exit codes: a size that cannot be parsed is bad input, while
    // a valid request whose folder does not exist fails when the picture is written.
    EXPECT_EQ(Run({"--screenshot", (dir / "a.png").string(), "--size", "huge"}), AppExitBadInput);
    EXPECT_EQ(Run({"--screenshot", (dir / "no-such-dir" / "a.png").string(), "--frames", "1", "--size", "64x64"}),
              AppExitFailed);
}

TEST_F(DesktopCompositionTest, WithoutADisplayItRunsHeadless) {
    // The run is not given --headless, so the fallback can be observed only on a machine without a
    // display.
    if (Desktop::HasDisplay()) GTEST_SKIP() << "a display is present";
    EXPECT_EQ(Run({"--frames", "3"}), 0);
}

} // namespace
