/*
 * Steps a burn bar through engine frames and compares its two fills: the main one takes a new
 * value at once, while the trail waits out a pause and then slides down to it. The fixture wires
 * both images and counts BurnDone in a shared counter. Pause and burn last half a second each,
 * four frames apiece. One test restarts the pause midway; the other checks the ways that skip the
 * burn.
 */
#include "characters/health/BurnBar.h"
#include "host/scene/Engine.h"
#include "host/scene/SceneObject.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace Host;
using Kestrine::BurnBar;

class BurnBarTest : public testing::Test {
protected:
    BurnBarTest() {
        SceneObject& mainFill = engine.GetScene().CreateObject("Fill", &object);
        SceneObject& trailFill = engine.GetScene().CreateObject("Trail", &object);
        mainImage = &mainFill.AddBehaviour<Image>();
        trailImage = &trailFill.AddBehaviour<Image>();
        bar.main = mainFill.GetHandle<Image>();
        bar.trail = trailFill.GetHandle<Image>();
        bar.burnCooldown = 0.5f;
        bar.burnDuration = 0.5f;
        bar.BurnDone.AddListener([this] { ++done; });
        // A first frame passes before a test sets a value, so that frame is not part of the
        // timings counted below.
        engine.RunFrame(kFrame);
    }
    // A power of two, so four frames sum to exactly 0.5 and the frame counts do not hang on
    // rounding.
    static constexpr double kFrame = 0.125;
    Engine engine;
    // Declaration order matters: the object needs the engine, the bar needs the object, and the
    // constructor body uses all three.
    SceneObject& object = engine.GetScene().CreateObject("Bar");
    BurnBar& bar = object.AddBehaviour<BurnBar>();
    Image* mainImage = nullptr;
    Image* trailImage = nullptr;
    int done = 0;
};

TEST_F(BurnBarTest, TheTrailMovesOnceAfterThePauseOfTheLastValue) {
    bar.SetProgress(0.6f, false);
    EXPECT_FLOAT_EQ(mainImage->FillAmount(), 0.6f);
    engine.RunFrame(kFrame);
    engine.RunFrame(kFrame);
    bar.SetProgress(0.4f, false); // within the pause: it starts again
    std::vector<float> trail;
    // 16 frames are 2 s, twice the pause and burn together, so a second burn would have time to
    // show.
    for (int i = 0; i < 16; ++i) {
        engine.RunFrame(kFrame);
        trail.push_back(trailImage->FillAmount());
    }
    // Still for the pause (and the frame that starts the burn), then down to 0.4 over half a second.
    for (int i = 0; i < 5; ++i) EXPECT_FLOAT_EQ(trail[static_cast<size_t>(i)], 1.0f) << i;
    // Starts at 6 because each entry is compared with the one before, and entry 5 is the first
    // that may have moved. The small margin allows for rounding.
    for (size_t i = 6; i < trail.size(); ++i) EXPECT_LE(trail[i], trail[i - 1] + 1e-6f);
    EXPECT_FLOAT_EQ(trail.back(), 0.4f);
    for (float value : trail) EXPECT_NE(value, 0.6f); // never stopped at the first value
    // The pause that was cut short must not report an end of its own.
    EXPECT_EQ(done, 1);
}

TEST_F(BurnBarTest, AHiddenBarOrAForcedValueSetsBothAtOnce) {
    bar.SetProgress(0.3f, true);
    EXPECT_FLOAT_EQ(trailImage->FillAmount(), 0.3f);
    bar.SetProgress(0.8f, false);
    bar.IsActive(false); // hidden mid-pause: the burn is dropped
    EXPECT_FALSE(bar.IsActive());
    bar.SetProgress(0.2f, false);
    EXPECT_FLOAT_EQ(mainImage->FillAmount(), 0.2f);
    EXPECT_FLOAT_EQ(trailImage->FillAmount(), 0.2f);
    bar.IsActive(true);
    // Long enough for a dropped burn to finish had it survived the hiding; neither the trail nor
    // the counter may move.
    for (int i = 0; i < 16; ++i) engine.RunFrame(kFrame);
    EXPECT_FLOAT_EQ(trailImage->FillAmount(), 0.2f);
    EXPECT_EQ(done, 0);
}

} // namespace
