/*
 * Checks when a police unit sees the player, running the sight system alone in the small police
 * world. Each test places a unit and the player, runs frames of 1/32 s and reads two results: the
 * unit's own sight flag and time, and the mark that a sighting leaves on the player. The mark
 * outlives the sighting by a short while, so tests that expect it gone run enough frames for it to
 * lapse.
 */
#include "core/spawn/SpawnComps.h"
#include "tests/vehicles/PoliceGame.h"
#include "vehicles/police/PoliceSeeYouComp.h"
#include "vehicles/police/PoliceVisorSystem.h"
#include "vehicles/wanted/WantedComps.h"

#include <gtest/gtest.h>

using namespace Kestrine;
using Host::Vector3;
using Host::Ecs::Entity;

namespace {

// Chooses between PoliceGame's officer and its police car, and with that which of the two sight
// cones applies.
enum class Kind { Officer, Car };

struct ConeCase {
    const char* name;
    Kind kind;
    float yaw; // the unit's heading; it stands at the origin
    Vector3 player;
    int stars;
    bool seen;
};

class ConeTest : public ::testing::TestWithParam<ConeCase> {};

// The player in front of, beside or behind one unit, at the cones of fixture
// config (officers 10 m / 45 degrees at level 0, cars 20 m / 30 degrees).
const ConeCase kCones[] = {
    {"behind_within_radius", Kind::Officer, 0, {0, 0, -5}, 0, false},
    {"ahead_exactly_at_radius", Kind::Officer, 0, {0, 0, 10}, 0, true},
    {"ahead_just_beyond", Kind::Officer, 0, {0, 0, 10.05f}, 0, false},
    {"radius_counts_height", Kind::Officer, 0, {0, 8, 8}, 0, false},
    {"car_reaches_further", Kind::Car, 0, {0, 0, 15}, 0, true},
    {"officer_at_the_same_spot_does_not", Kind::Officer, 0, {0, 0, 15}, 0, false},
    {"officer_wider_at_40_degrees", Kind::Officer, 0, {5.14f, 0, 6.13f}, 0, true},
    {"car_narrower_at_40_degrees", Kind::Car, 0, {5.14f, 0, 6.13f}, 0, false},
    {"turned_unit_looks_along_x", Kind::Officer, 90, {8, 0, 0}, 0, true},
    {"one_star_grows_the_cone", Kind::Officer, 0, {0, 0, 11.5f}, 1, true},
    {"three_stars_car", Kind::Car, 0, {0, 0, 31.5f}, 3, true},
};

// The angle counts to each side of the heading: (5.14, 6.13) lies 8 m off at 40 degrees, within
// the officer's 45 but not the car's 30. Height counts in the distance: 8 m up and 8 m ahead make
// 11.3 m, beyond 10. Stars lengthen the reach: an officer sees 10 + 2 = 12 m at one star, a car 20
// + 3 * 4 = 32 m at three.
TEST_P(ConeTest, SightFollowsTheConeOfTheStarLevel) {
    const ConeCase& c = GetParam();
    Testing::PoliceGame game;
    game.Start<PoliceVisorSystem>();
    const Entity unit = c.kind == Kind::Officer ? game.Officer({0, 0, 0}, c.yaw) : game.PoliceCar({0, 0, 0}, c.yaw);
    game.MoveTo(game.player, c.player);
    // Without stars the player gets no WantedComp at all, so these cases also cover a player who
    // has no record.
    if (c.stars > 0) game.world->GetPool<WantedComp>().Add(game.player).Stars = c.stars;
    game.Frame();
    EXPECT_EQ(game.Unit(unit).SeesPlayer, c.seen);
    EXPECT_EQ(game.Has<PoliceSeeYouComp>(game.player), c.seen);
}

INSTANTIATE_TEST_SUITE_P(Cones, ConeTest, ::testing::ValuesIn(kCones),
                         [](const auto& info) { return std::string(info.param.name); });

// Starts each test with the player 5 m straight ahead of the officer, in plain sight.
struct SightFixture : ::testing::Test {
    Testing::PoliceGame game;
    Entity officer{};
    void SetUp() override {
        game.Start<PoliceVisorSystem>();
        officer = game.Officer({0, 0, 0});
        game.MoveTo(game.player, {0, 0, 5});
    }
};

TEST_F(SightFixture, SeeTimeRunsWhileSeenAndStartsAgainAfterABreak) {
    game.Frame(4);
    // The first frame of sight counts already, so four frames give 4/32 s.
    EXPECT_FLOAT_EQ(game.Unit(officer).SeeTime, 4.0f / 32);
    game.MoveTo(game.player, {0, 0, -5});
    game.Frame();
    EXPECT_FALSE(game.Unit(officer).SeesPlayer);
    EXPECT_EQ(game.Unit(officer).SeeTime, 0);
    game.MoveTo(game.player, {0, 0, 5});
    game.Frame();
    EXPECT_FLOAT_EQ(game.Unit(officer).SeeTime, 1.0f / 32);
}

// 3/32 s is about 0.094, just under the tenth of a second, and 4/32 s is 0.125, just over it.
TEST_F(SightFixture, TheSightingKeepsThePlayerSeenForATenthOfASecond) {
    game.Frame();
    ASSERT_TRUE(game.Has<PoliceSeeYouComp>(game.player));
    game.MoveTo(game.player, {0, 0, -5});
    game.Frame(3); // 3/32 s after the last sighting
    EXPECT_TRUE(game.Has<PoliceSeeYouComp>(game.player));
    game.Frame(); // 4/32 s: past 0.1
    EXPECT_FALSE(game.Has<PoliceSeeYouComp>(game.player));
}

TEST_F(SightFixture, AnInactiveUnitSeesNothing) {
    game.Frame(3);
    ASSERT_TRUE(game.Unit(officer).SeesPlayer);
    game.ObjectOf(officer).SetActive(false); // hidden, pooled or cleared
    game.Frame();
    EXPECT_FALSE(game.Unit(officer).SeesPlayer);
    EXPECT_EQ(game.Unit(officer).SeeTime, 0);
    // Long enough for the mark of the last real sighting to lapse; a new sighting would have
    // renewed it.
    game.Frame(4);
    EXPECT_FALSE(game.Has<PoliceSeeYouComp>(game.player)) << "a vanished unit keeps nobody seen";
}

TEST_F(SightFixture, SleepingOrDeadUnitsAreNotAsked) {
    for (const bool asleep : {true, false}) {
        // Also proves that the second pass starts with an officer who is awake and sees again.
        game.Frame();
        ASSERT_TRUE(game.Unit(officer).SeesPlayer);
        if (asleep)
            game.world->GetPool<SleepComp>().Add(officer).Time = 5;
        else
            game.world->GetPool<DeadComp>().Add(officer);
        game.Frame(4);
        EXPECT_FALSE(game.Has<PoliceSeeYouComp>(game.player)) << (asleep ? "asleep" : "dead");
        // Both are removed in either pass, though each pass added just one of them.
        game.world->GetPool<SleepComp>().Del(officer);
        game.world->GetPool<DeadComp>().Del(officer);
    }
}

} // namespace
