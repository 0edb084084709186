// The scripted runs drawn offscreen by `kestrine --screenshot` at a frame
// inside the state each run's summary reports: the fight with the gang (the
// battle panel over the HUD, no leave-car button), its combat feedback (the
// yellow damage number floating over the hit gang member, which his jacket's
// few stripes do not reach), the stolen car after its drive (the leave-car
// button up), the death under the marksman's fire before
// Continue is tapped (the WASTED banner over no HUD, the city blurred behind
// the game-over screen) and the street fight's gas barrel going off among
// the walkers on the hangout's street (its cloud of fire and smoke, which the
// frame before the blast lacks) and a police car chasing the player who
// rammed another (its light bar lit), and the traffic in both lanes of a
// street beside the car the player took from it. Each panel has a colour of
// its own; the blur shows as the want of hard edges in the city around the
// banner and the buttons, where the battle picture has many. With KESTRINE_KEEP_PNG set the
// pictures stay in the temporary folder (kestrine-hud-battle.png,
// kestrine-feedback.png, kestrine-steal-drive.png, kestrine-game-over.png,
// kestrine-explosion.png, kestrine-chase.png, kestrine-traffic.png) for a
// person to look at.
#include "host/desktop/Image.h"
#include "tests/support/PictureSharpness.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using Host::Color;

const Color kBattle{0.95f, 0.45f, 0.05f, 1}, kLeaveCar{0.05f, 0.8f, 0.6f, 1}, kWasted{0.8f, 0.0f, 0.1f, 1},
    kHud{0.1f, 0.13f, 0.22f, 1}, kDamageNumber{1.0f, 0.85f, 0.2f, 1};
// The blast's particles halfway from fire to smoke, over the street.
const Color kBlastSmoke{0.65f, 0.45f, 0.2f, 1};
// The roofs of the traffic's taxis and of its blue sedan, lit from above
// (their sides are darker; the HUD's yellow level badge is bluer).
const Color kTaxiRoof{0.957f, 0.765f, 0.102f, 1}, kSedanRoof{0.165f, 0.373f, 0.831f, 1};
// The lit tops of a police car's light bar, shown only while the car chases
// (the blue and red painted on the police cars' roofs are darker).
const Color kLightBarBlue{0.157f, 0.318f, 1.0f, 1}, kLightBarRed{0.898f, 0.176f, 0.255f, 1};

struct Colour {
    const char* name;
    Color color;
    int tolerance;
    int atLeast, below; // pixels near the colour: at least `atLeast` and fewer than `below`
    Kestrine::Testing::PixelBox box{0, 0, 1 << 30, 1 << 30}; // where they are counted
};

Host::Desktop::Image Crop(const Host::Desktop::Image& image, Kestrine::Testing::PixelBox box) {
    box = {std::max(box.x0, 0), std::max(box.y0, 0), std::min(box.x1, image.width), std::min(box.y1, image.height)};
    Host::Desktop::Image part;
    if (box.x1 <= box.x0 || box.y1 <= box.y0) return part;
    part.width = box.x1 - box.x0;
    part.height = box.y1 - box.y0;
    for (int y = box.y0; y < box.y1; ++y) {
        const auto row = image.pixels.begin() + (static_cast<std::ptrdiff_t>(y) * image.width + box.x0) * 4;
        part.pixels.insert(part.pixels.end(), row, row + static_cast<std::ptrdiff_t>(part.width) * 4);
    }
    return part;
}

struct Shot {
    const char* picture;
    const char* script;
    int frames;
    std::vector<Colour> colours;
    int hardEdgesAtLeast, hardEdgesBelow; // in the city above and below the game-over screen's banner and buttons
    const char* scene = nullptr;          // the start scene
};

int CityEdges(const Host::Desktop::Image& image) {
    using Kestrine::Testing::HardEdges;
    return HardEdges(image, {400, 0, 1000, 110}) + HardEdges(image, {0, 610, 1280, 720});
}

// The game's scripted screenshot run; its exit status.
int RunShot(const std::string& png, const char* script, int frames, const char* size, const char* scene = nullptr) {
    const char* content = std::getenv("KESTRINE_CONTENT"); // set for every test, as the game reads it
    if (!content) return -1;
    const std::string prefs =
        (std::filesystem::temp_directory_path() / ("kestrine-shot-prefs-" + std::to_string(::getpid()) + ".db"))
            .string();
    const std::string command = "timeout 300 " + std::string(KESTRINE_EXECUTABLE) + " --screenshot " + png +
                                " --frames " + std::to_string(frames) + " --size " + size +
                                " --seed 1 --input-script " + content + "/Input/" + script + " --prefs " + prefs +
                                (scene ? std::string(" --scene ") + scene : std::string()) + " > /dev/null 2>&1";
    const int status = std::system(command.c_str());
    std::filesystem::remove(prefs);
    return status;
}

std::string TempPng(const std::string& picture) {
    return (std::filesystem::temp_directory_path() / ("kestrine-" + picture)).string() + "." +
           std::to_string(::getpid());
}

TEST(ScriptedScreenshot, EachRunShowsThePanelsOfItsState) {
    const Shot shots[] = {
        // Frame 1500 (25 s): the pistol drawn on the last gang member standing.
        {"hud-battle.png",
         "FightTheGang.txt",
         1500,
         {{"battle panel", kBattle, 4, 5000, 1280 * 720}, {"leave-car button", kLeaveCar, 4, 0, 300}},
         2000,
         1 << 30}, // the city drawn sharp: thousands
        // Frame 1519: a shot's muzzle flash, the last gang member still
        // fading from the hit before it, its damage number over his head.
        {"feedback.png", "FightTheGang.txt", 1519, {{"damage number", kDamageNumber, 4, 50, 2000}}, 0, 1 << 30},
        // Frame 1800 (30 s): in the stolen car against the taxi it rammed,
        // seen from the car camera, the leave-car button up.
        {"steal-drive.png",
         "StealDriveCrash.txt",
         1800,
         {{"leave-car button", kLeaveCar, 4, 5000, 1280 * 720}, {"battle panel", kBattle, 4, 0, 300}},
         0,
         1 << 30},
        // Frame 2580 (43 s): killed at about 41.5 s, Continue tapped at 44 s.
        {"game-over.png",
         "Wasted.txt",
         2580,
         {{"wasted banner", kWasted, 4, 50000, 1280 * 720},
          {"HUD panel", kHud, 3, 0, 300},
          {"battle panel", kBattle, 4, 0, 300}},
         0,
         100}, // blurred behind the window: next to none
        // Frame 1520: half a second after the barrel went off, four walkers
        // thrown beside the gang (a frame before the blast has under 300).
        {"explosion.png",
         "StreetFight.txt",
         1520,
         {{"blast smoke", kBlastSmoke, 12, 1000, 1280 * 720}, {"battle panel", kBattle, 4, 5000, 1280 * 720}},
         0,
         1 << 30,
         "Scenes/StreetFight.json"},
        // Frame 1178 (19.6 s): just after the ram, the rammed station car's
        // crew out beside it and its bar off, the station's second car behind
        // it chasing, its light bar lit (its red lamp as the first star's blue
        // flash tints it in this frame).
        {"chase.png",
         "RamThePolice.txt",
         1178,
         {{"light bar's blue", kLightBarBlue, 6, 20, 2000},
          {"light bar's red", kLightBarRed, 6, 20, 2000},
          {"leave-car button", kLeaveCar, 4, 5000, 1280 * 720}},
         2000,
         1 << 30,
         "Scenes/PoliceStation.json"},
        // Frame 2760 (46 s): in the traffic's blue sedan taken from the
        // queue at the central crossing, driving east in its lane, the taxis
        // queued for the crossing in the other lane on the left, the
        // leave-car button up.
        {"traffic.png",
         "TrafficTheft.txt",
         2760,
         {{"taxis' roofs in the oncoming lane", kTaxiRoof, 12, 400, 1280 * 720, {0, 150, 640, 360}},
          {"sedan's roof in its own lane", kSedanRoof, 12, 4000, 1280 * 720, {400, 300, 880, 600}},
          {"leave-car button", kLeaveCar, 4, 5000, 1280 * 720}},
         2000,
         1 << 30},
    };
    for (const Shot& shot : shots) {
        SCOPED_TRACE(shot.picture);
        const std::string png = TempPng(shot.picture);
        const int status = RunShot(png, shot.script, shot.frames, "1280x720", shot.scene);
        ASSERT_TRUE(WIFEXITED(status));
        ASSERT_EQ(WEXITSTATUS(status), 0);
        const Host::Desktop::Image image = Host::Desktop::ReadPng(png);
        ASSERT_EQ(image.width, 1280);
        ASSERT_EQ(image.height, 720);
        for (const Colour& colour : shot.colours) {
            const int near = Crop(image, colour.box).CountNear(colour.color, colour.tolerance);
            EXPECT_GE(near, colour.atLeast) << colour.name;
            EXPECT_LT(near, colour.below) << colour.name;
        }
        const int edges = CityEdges(image);
        EXPECT_GE(edges, shot.hardEdgesAtLeast) << "hard edges in the city";
        EXPECT_LT(edges, shot.hardEdgesBelow) << "hard edges in the city";
        if (std::getenv("KESTRINE_KEEP_PNG"))
            std::filesystem::rename(
                png, (std::filesystem::temp_directory_path() / ("kestrine-" + std::string(shot.picture))).string());
        else
            std::filesystem::remove(png);
    }
}

// Jobs (meshing, destruction) run in step with the frames, as in a headless
// run, so a seed gives one picture whatever the machine's load.
TEST(ScriptedScreenshot, TheSameRunDrawsTheSamePicture) {
    const std::string first = TempPng("repeat-a.png"), second = TempPng("repeat-b.png");
    for (const std::string& png : {first, second}) {
        const int status = RunShot(png, "WalkDownTheStreet.txt", 120, "320x180");
        ASSERT_TRUE(WIFEXITED(status));
        ASSERT_EQ(WEXITSTATUS(status), 0);
    }
    const Host::Desktop::Image a = Host::Desktop::ReadPng(first), b = Host::Desktop::ReadPng(second);
    std::filesystem::remove(first);
    std::filesystem::remove(second);
    ASSERT_EQ(a.width, 320);
    EXPECT_TRUE(a.pixels == b.pixels);
}

} // namespace
