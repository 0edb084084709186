/*
 * Checks that seeded draws repeat and keep to their ranges, and that scripted draws come from a
 * queue before falling back to a seeded sequence. Both generators are compared by making the same
 * calls in the same order, since each draw moves the sequence on.
 */
#include "host/random/ScriptedRandom.h"
#include "host/random/SeededRandom.h"

#include <gtest/gtest.h>

#include <vector>

using namespace Host;

namespace {

// Mixes three kinds of draw into one list of 40 floats, so a difference in any of them shows in a
// single comparison.
std::vector<float> Draws(IRandom& random) {
    std::vector<float> draws;
    for (int i = 0; i < 8; ++i) {
        draws.push_back(random.Value());
        draws.push_back(static_cast<float>(random.Range(-3, 9)));
        const Vector3 p = random.InsideUnitSphere();
        draws.insert(draws.end(), {p.x, p.y, p.z});
    }
    return draws;
}

} // namespace

TEST(SeededRandom, TheSameSeedReplaysAndAnotherDoesNot) {
    // The last seed differs from 42 only in bit 40; cut to 32 bits it would replay the first
    // sequence.
    SeededRandom a(42), b(42), c(43), high(42ull | (1ull << 40));
    const std::vector<float> first = Draws(a);
    EXPECT_EQ(first, Draws(b));
    EXPECT_NE(first, Draws(c));
    EXPECT_NE(first, Draws(high)) << "the seed's upper half is ignored";
}

TEST(SeededRandom, DrawsStayInTheirRanges) {
    SeededRandom random(7);
    // Staying in range is not enough, as a constant would too. These flags show that the ends 2
    // and 4 and the negative side are really reached.
    bool sawLow = false, sawHigh = false, sawNegative = false;
    for (int i = 0; i < 5000; ++i) {
        const float value = random.Value();
        ASSERT_GE(value, 0.0f);
        ASSERT_LE(value, 1.0f);
        const float signedValue = random.Signed();
        ASSERT_GE(signedValue, -1.0f);
        ASSERT_LE(signedValue, 1.0f);
        sawNegative = sawNegative || signedValue < -0.5f;
        const int index = random.Range(2, 5);
        ASSERT_GE(index, 2);
        ASSERT_LT(index, 5);
        sawLow = sawLow || index == 2;
        sawHigh = sawHigh || index == 4;
        const float between = random.Range(-2.0f, -1.0f);
        ASSERT_GE(between, -2.0f);
        ASSERT_LE(between, -1.0f);
        // The small margin allows for rounding in the length.
        ASSERT_LE(Magnitude(random.InsideUnitSphere()), 1.0f + 1e-5f);
    }
    EXPECT_TRUE(sawLow && sawHigh && sawNegative);
    EXPECT_EQ(random.Range(3, 3), 3); // an empty range gives its start
    EXPECT_EQ(random.Range(3, -1), 3);
}

TEST(ScriptedRandom, QueuedDrawsComeFirstClampedThenTheFixedSeed) {
    ScriptedRandom scripted;
    // Value and Signed take from the same queue but clamp differently: -1 becomes 0 for Value,
    // though it lies within Signed's range.
    scripted.QueueValues({0.25f, 2.0f, -1.0f}).QueueInts({1, 7, -4});
    EXPECT_FLOAT_EQ(scripted.Value(), 0.25f);
    EXPECT_FLOAT_EQ(scripted.Signed(), 1.0f); // 2 clamped to 1
    EXPECT_FLOAT_EQ(scripted.Value(), 0.0f);
    EXPECT_EQ(scripted.Range(0, 3), 1);
    EXPECT_EQ(scripted.Range(0, 3), 2);   // 7 clamped into [0, 3)
    EXPECT_EQ(scripted.Range(-2, 3), -2); // -4 clamped
    EXPECT_EQ(scripted.PendingValues() + scripted.PendingInts(), 0);
    // Equal draws here also show that the queued ones did not move the seeded sequence on.
    SeededRandom seeded(kDefaultSeed);
    EXPECT_EQ(scripted.Value(), seeded.Value());
    EXPECT_EQ(scripted.Range(0, 100), seeded.Range(0, 100));
}
