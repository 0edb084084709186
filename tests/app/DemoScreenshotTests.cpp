// The README's run, offscreen: `kestrine --screenshot` draws the demo city
// after start-up and writes the PNG. A blank, black or sky-only frame fails:
// the picture must show the voxel buildings' brick, the lawn and the roads
// of the ground, and the HUD panel of the gameplay window.
#include "host/desktop/Image.h"
#include "tests/support/PixelCount.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

namespace {

using Kestrine::Testing::CountPixels;

TEST(DemoScreenshot, ShowsTheCityItsGroundAndTheHud) {
    const auto temp = std::filesystem::temp_directory_path();
    const std::string id = std::to_string(::getpid());
    const std::string png = (temp / ("kestrine-demo-" + id + ".png")).string();
    const std::string prefs = (temp / ("kestrine-demo-prefs-" + id + ".db")).string();
    std::filesystem::remove(png);
    const std::string command = "timeout 120 " + std::string(KESTRINE_EXECUTABLE) + " --screenshot " + png +
                                " --frames 120 --size 1280x720 --prefs " + prefs + " > /dev/null 2>&1";
    const int status = std::system(command.c_str());
    std::filesystem::remove(prefs);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 0);

    const Host::Desktop::Image image = Host::Desktop::ReadPng(png);
    ASSERT_EQ(image.width, 1280);
    ASSERT_EQ(image.height, 720);
    const int total = 1280 * 720;
    // Brick walls, lit or in shade; not the brighter red of the player's body.
    const int brick = CountPixels(
        image, [](int r, int g, int b) { return r > 60 && r < 170 && r > 2 * g && r < 4 * g && r > 2 * b; });
    const int lawn = CountPixels(image, [](int r, int g, int b) { return g > 100 && g > r + 30 && g > b + 40; });
    const int road = image.CountNear({0.24f * 1.06f, 0.25f * 1.06f, 0.27f * 1.06f, 1}, 6);
    const int panel = image.CountNear({0.1f, 0.13f, 0.22f, 1}, 3);
    EXPECT_GT(brick, total / 200);
    EXPECT_GT(lawn, total / 10);
    EXPECT_GT(road, total / 10);
    EXPECT_GT(panel, 10000); // the HUD panel, less its bars and badge
    if (!std::getenv("KESTRINE_KEEP_PNG")) std::filesystem::remove(png);
}

} // namespace
