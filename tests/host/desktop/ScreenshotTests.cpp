/*
 * Runs the desktop loop from scene to result and checks the PNG it writes, the exit code for a
 * path it cannot write, the parsing of its flags and, where a display exists, a real window. Each
 * run installs the RenderStage on the engine first, then hands both to Desktop::Run with the
 * options. Pictures are judged by counting pixels of each object's colour, not against a stored
 * image. Screen holds static state that outlives an engine, so tests that run the loop reset it at
 * the end.
 */
#include "host/desktop/Desktop.h"
#include "host/desktop/Image.h"
#include "host/log/Log.h"
#include "host/render/MeshRenderer.h"
#include "host/render/RenderStage.h"
#include "host/scene/Engine.h"
#include "host/scene/SceneObject.h"
#include "host/ui/Canvas.h"
#include "host/ui/Image.h"
#include "host/ui/RectTransform.h"
#include "host/ui/Screen.h"
#include "host/ui/Text.h"
#include "tests/support/PixelCount.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <unistd.h>

using namespace Host;

namespace {

using Kestrine::Testing::CountPixels;

// A street corner: ground, one tall building, a HUD panel with a label.
void BuildCorner(Scene& scene) {
    SceneObject& ground = scene.CreateObject("Ground");
    ground.GetTransform().SetLocalScale({10, 1, 10});
    auto& g = ground.AddBehaviour<MeshRenderer>();
    g.primitive = PrimitiveType::Plane;
    g.color = {0.25f, 0.65f, 0.25f, 1};
    SceneObject& building = scene.CreateObject("Building");
    // Raised by half its height of 20, so that a unit cube centred on its origin spans y = 0 to 20
    // and stands on the ground.
    building.GetTransform().SetPosition({0, 10, 10});
    building.GetTransform().SetLocalScale({12, 20, 12});
    auto& b = building.AddBehaviour<MeshRenderer>();
    b.primitive = PrimitiveType::Cube;
    b.color = {0.85f, 0.3f, 0.2f, 1};

    SceneObject& canvas = scene.CreateObject("HUD");
    canvas.AddBehaviour<Canvas>();
    canvas.AddBehaviour<RectTransform>().Stretch();
    SceneObject& panel = scene.CreateObject("Panel", &canvas);
    auto& rect = panel.AddBehaviour<RectTransform>();
    // Both anchors and the pivot sit at the upper-left corner, y up, so the offset {20, -20} puts
    // the panel 20 in from the left and 20 down. With the anchors together, sizeDelta is the full
    // size, 200 x 60.
    rect.anchorMin = rect.anchorMax = {0, 1};
    rect.pivot = {0, 1};
    rect.anchoredPosition = {20, -20};
    rect.sizeDelta = {200, 60};
    panel.AddBehaviour<Host::Image>().color = {0.1f, 0.2f, 0.6f, 1};
    SceneObject& label = scene.CreateObject("Label", &panel);
    label.AddBehaviour<RectTransform>().Stretch();
    auto& text = label.AddBehaviour<Text>();
    text.SetText("<b>$</b> 1200");
    text.fontSize = 32;
}

TEST(ScreenshotTest, WritesThePictureOfTheScene) {
    Engine engine;
    RenderStage stage;
    stage.Install(engine);
    BuildCorner(engine.GetScene());

    const std::string path =
        (std::filesystem::temp_directory_path() / ("kestrine-screenshot-" + std::to_string(::getpid()) + ".png"))
            .string();
    // Clears a leftover of the same name, so the picture read back can only come from this run.
    std::filesystem::remove(path);
    Desktop::Options options;
    options.screenshotPath = path;
    options.frames = 3;
    options.width = 640;
    options.height = 360;
    ASSERT_EQ(Desktop::Run(engine, stage, options), 0);
    const Desktop::Image image = Desktop::ReadPng(path);
    ASSERT_EQ(image.width, 640);
    ASSERT_EQ(image.height, 360);
    const int total = 640 * 360;
    // Compares channels with each other because lighting changes brightness: the building's colour
    // is about (217, 77, 51) unshaded, and at 60% about (130, 46, 31), which still passes both
    // ratios.
    const int building = CountPixels(image, [](int r, int g, int b) { return r > 120 && r > 2 * g && r > 2 * b; });
    const int ground = CountPixels(image, [](int r, int g, int b) { return g > 80 && g > r + 40 && g > b + 40; });
    // The panel is UI and not shaded, so its exact colour can be matched with a tolerance of 2.
    const int panel = image.CountNear({0.1f, 0.2f, 0.6f, 1}, 2);
    EXPECT_GT(building, total / 20);
    EXPECT_GT(ground, total / 10);
    EXPECT_GT(panel, 200 * 60 / 2); // the label covers part of it
    EXPECT_GT(CountPixels(image, [](int r, int g, int b) { return r > 220 && g > 220 && b > 220; }), 50); // label text
    if (!std::getenv("KESTRINE_KEEP_PNG")) std::filesystem::remove(path);
    Screen::Reset();
}

TEST(ScreenshotTest, UnwritablePathFails) {
    Engine engine;
    RenderStage stage;
    stage.Install(engine);
    Desktop::Options options;
    options.screenshotPath = "/nonexistent-dir/shot.png";
    options.frames = 1;
    options.width = 64;
    options.height = 64;
    LogCapture log;
    EXPECT_EQ(Desktop::Run(engine, stage, options), 1);
    EXPECT_TRUE(log.Contains("could not write"));
    Screen::Reset();
}

TEST(DesktopOptionsTest, ParsesItsFlagsAndRejectsBadValues) {
    // Accepted rows also pin the defaults for flags they leave out: no screenshot, -1 frames, 1280
    // x 720. In rejected rows only the result and a non-empty error are checked, so their last
    // four values are never compared.
    struct Case {
        std::vector<std::string> args;
        bool ok;
        std::string screenshot;
        int64_t frames;
        int width, height;
    } cases[] = {
        {{"--screenshot", "a.png", "--frames", "5"}, true, "a.png", 5, 1280, 720},
        {{"--headless", "--size", "320x200", "--seed", "3"}, true, "", -1, 320, 200},
        {{"--frames", "-2"}, false, "", -1, 1280, 720},
        {{"--frames", "12abc"}, false, "", -1, 1280, 720},
        {{"--size", "10x10"}, false, "", -1, 1280, 720},
        {{"--size", "640"}, false, "", -1, 1280, 720},
        {{"--screenshot"}, false, "", -1, 1280, 720},
    };
    for (const Case& c : cases) {
        std::vector<char*> argv{const_cast<char*>("kestrine")};
        // A mutable copy, since argv needs char* and the table is const. The strings must stay in
        // place until ParseOptions returns, because argv points into them.
        std::vector<std::string> args = c.args;
        for (std::string& a : args) argv.push_back(a.data());
        Desktop::Options options;
        std::string error;
        EXPECT_EQ(Desktop::ParseOptions(static_cast<int>(argv.size()), argv.data(), options, error), c.ok) << c.args[0];
        if (!c.ok) {
            EXPECT_FALSE(error.empty());
            continue;
        }
        EXPECT_EQ(options.screenshotPath, c.screenshot);
        EXPECT_EQ(options.frames, c.frames);
        EXPECT_EQ(options.width, c.width);
        EXPECT_EQ(options.height, c.height);
    }
}

} // namespace

namespace {

// Only where a display exists (e.g. under xvfb-run): the window opens, runs
// its frames and closes.
TEST(WindowTest, RunsFramesInAWindow) {
    if (!Desktop::HasDisplay()) GTEST_SKIP() << "no display";
    Engine engine;
    RenderStage stage;
    stage.Install(engine);
    BuildCorner(engine.GetScene());
    Desktop::Options options;
    options.frames = 10;
    options.width = 320;
    options.height = 180;
    EXPECT_EQ(Desktop::Run(engine, stage, options), 0);
    // No screenshotPath is set, so the run goes to a window and the engine must not report itself
    // headless.
    EXPECT_FALSE(engine.IsHeadless());
    Screen::Reset();
}

} // namespace
