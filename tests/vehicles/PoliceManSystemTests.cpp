/*
 * Runs the police sight, car and officer systems together with the sleep and wanted systems, and
 * checks what officers do about a player they see, lose or search for. A test sets the config,
 * starts the game, places officers, noises and the player, queues the random draws and then runs a
 * counted number of frames. Sight feeds the officers' choice to follow, arrest or shoot; their
 * reports become score and stars in the wanted system. The results are read from the components on
 * the officer and on the player, and from the event bus and the log.
 */
#include "core/data/InteractionComp.h"
#include "core/spawn/SpawnComps.h"
#include "core/spawn/SpawnSystems.h"
#include "host/log/Log.h"
#include "tests/vehicles/PoliceGame.h"
#include "vehicles/offsight/OffSightComps.h"
#include "vehicles/police/PoliceCarSystem.h"
#include "vehicles/police/PoliceComps.h"
#include "vehicles/police/PoliceManSystem.h"
#include "vehicles/police/PoliceVisorSystem.h"
#include "vehicles/wanted/WantedComps.h"
#include "vehicles/wanted/WantedSystem.h"

#include <gtest/gtest.h>

using namespace Kestrine;
using Host::Vector3;
using Host::Ecs::Entity;

namespace {

// The police in their frame order (sight 18, cars 19, officers 20) and the
// wanted level (120), which turns reports into score and score into stars.
struct OfficerGame {
    // Its default frame is 1/32 s, so frame counts turn into seconds by dividing by 32: 96 frames
    // are 3 s.
    Testing::PoliceGame game;

    // Creates the player as well, so it has to run before anything that uses game.player, such as
    // Wanted or Record.
    void Start() { game.Start<PoliceVisorSystem, PoliceCarSystem, PoliceManSystem, SleepSystem, WantedSystem>(); }
    // Adds to the plain officer what the officer system steers: an agent and a gun holder. Current
    // and original speed both start at 1.5, so a test can see the speed change and later come
    // back.
    Entity Officer(const Vector3& at, float yaw = 0) {
        const Entity officer = game.Officer(at, yaw);
        AgentComp& agent = game.world->GetPool<AgentComp>().Add(officer);
        agent.speed = agent.originalSpeed = 1.5f;
        GunHolderComp& holder = game.world->GetPool<GunHolderComp>().Add(officer);
        // Has to be set, because Attacks dereferences it. Without Player in the set, a new officer
        // counts as not attacking until the officer system changes it.
        holder.autoAttackFractions = FractionSet{Fraction::Enemies};
        return officer;
    }
    // A score of one star that the wanted level keeps while he is seen.
    void Wanted() {
        // 150 lies between the entries of level one (100) and level two (300) in the test config,
        // which makes one star.
        game.world->GetPool<AddWantedScoreComp>().Add(game.world->NewEntity()).Score = 150;
        game.Frame(2); // scored, then counted as one star
    }
    // Null while the player has no WantedComp; the report test uses that to show that nothing was
    // reported. The pool is asked anew on each call.
    WantedComp* Record() {
        auto& pool = game.world->GetPool<WantedComp>();
        return pool.Has(game.player) ? &pool.Get(game.player) : nullptr;
    }
    AgentComp& Agent(Entity e) { return game.world->GetPool<AgentComp>().Get(e); }
    bool Attacks(Entity e) {
        return Contains(*game.world->GetPool<GunHolderComp>().Get(e).autoAttackFractions, Fraction::Player);
    }
};

// Each test gets a game of its own but calls Start itself. The parameterised tests below hold an
// OfficerGame directly, since they derive from another gtest base.
struct OfficerFixture : ::testing::Test, OfficerGame {};

// The officer stands 1.5 m behind the player and looks at him, inside the arrest distance of 2 m,
// so the arrest can begin in the frame in which he starts to follow.
TEST_F(OfficerFixture, AnArrestThatRunsItsTimeBustsThePlayerOnce) {
    Start();
    // The player begins with a sleep and a pose of his own, so the checks after the bust can tell
    // its sleep time and pose from these.
    game.world->GetPool<SleepComp>().Add(game.player).Time = 2;
    game.world->GetPool<InteractionComp>().Add(game.player).Type = InteractionType::Rob;
    const Entity officer = Officer({0, 0, -1.5f});
    Wanted();
    game.random.QueueValues({0.25f}); // at arrestChance: an arrester
    // Opened before the arrest begins, so that its text covers the bust and the frames after it.
    Host::LogCapture log;
    game.Frame();
    ASSERT_TRUE(game.Unit(officer).FollowPlayer);
    ASSERT_TRUE(game.Unit(officer).Arresting);
    EXPECT_FALSE(Attacks(officer)) << "an arrester never shoots";
    EXPECT_EQ(Agent(officer).speed, 5);
    EXPECT_EQ(Agent(officer).targetPoint, Vector3(0, 0, 0));
    ASSERT_TRUE(game.Has<PoliceArrestComp>(game.player));
    EXPECT_EQ(game.world->GetPool<PoliceArrestComp>().Get(game.player).MaxTime, 3);

    game.Frame(94); // 95 frames of 1/32 s: just short of the 3 s
    EXPECT_FALSE(game.Has<BustedComp>(game.player));
    // The 96th frame of the arrest: 96/32 = 3 s, the whole MaxTime.
    game.Frame();
    ASSERT_TRUE(game.Has<BustedComp>(game.player));
    EXPECT_FALSE(game.Has<PoliceArrestComp>(game.player));
    EXPECT_TRUE(game.bus.HasEventSingleton<GameOverEvent>());
    EXPECT_FALSE(game.bus.GetEventBodySingleton<GameOverEvent>().Wasted);
    // A lower bound and not an exact value, since SleepSystem runs in the same frames and counts
    // the time down.
    EXPECT_GT(game.world->GetPool<SleepComp>().Get(game.player).Time, PoliceManSystem::BustedSleep - 1);
    const InteractionComp& pose = game.world->GetPool<InteractionComp>().Get(game.player);
    EXPECT_EQ(pose.Type, InteractionType::Arrest) << "the rob pose is replaced";
    EXPECT_TRUE(log.Contains("no items service: the fine is not taken"));

    // 100 frames are 3.125 s, longer than a whole arrest, so a second bust would have had time to
    // show up in the log.
    game.Frame(100);
    std::string text = log.Text();
    int busts = 0;
    for (size_t at = text.find("Busted!"); at != std::string::npos; at = text.find("Busted!", at + 1)) ++busts;
    EXPECT_EQ(busts, 1);
}

TEST_F(OfficerFixture, SteppingAwayBreaksTheArrestAndComingBackStartsAnew) {
    Start();
    const Entity officer = Officer({0, 0, -1.5f});
    Wanted();
    game.random.QueueValues({0.1f});
    // Lets the arrest run for about a second of its three, so that an arrest that went on could be
    // told from a new one.
    game.Frame(32);
    ASSERT_TRUE(game.Has<PoliceArrestComp>(game.player));
    game.MoveTo(officer, {0, 0, -2.5f}); // beyond arrestDistance 2, still seeing him
    game.Frame();
    EXPECT_FALSE(game.Has<PoliceArrestComp>(game.player));
    game.MoveTo(officer, {0, 0, -1.5f});
    game.Frame();
    ASSERT_TRUE(game.Has<PoliceArrestComp>(game.player));
    // The full 3 s less the one frame just run. Had the old arrest gone on, about 2 s would be
    // left.
    EXPECT_FLOAT_EQ(game.world->GetPool<PoliceArrestComp>().Get(game.player).Time, 3.0f - 1.0f / 32);
}

TEST_F(OfficerFixture, AHiddenPlayerIsNoLongerFollowedOrShotAt) {
    Start();
    // 6 m is beyond the arrest distance but well inside the 12 m an officer sees at one star.
    const Entity officer = Officer({0, 0, -6});
    Wanted();
    game.random.QueueValues({0.9f}); // a shooter
    game.Frame();
    ASSERT_TRUE(game.Unit(officer).FollowPlayer);
    EXPECT_FALSE(game.Unit(officer).Arresting);
    EXPECT_TRUE(Attacks(officer));
    EXPECT_TRUE(Agent(officer).hasTarget);

    // Hiding is written straight into the record instead of being played out.
    Record()->Hide = true;
    Record()->NotVisibleTime = 0;
    // The player is now 24 m behind an officer who looks along +z, so both the distance and the
    // angle keep him unseen.
    game.MoveTo(game.player, {0, 0, -30}); // out of sight: he stays hidden
    game.Frame();
    EXPECT_FALSE(game.Unit(officer).FollowPlayer);
    EXPECT_FALSE(Attacks(officer));
    EXPECT_FALSE(Agent(officer).hasTarget);
    EXPECT_EQ(Agent(officer).speed, 1.5f);
    EXPECT_TRUE(game.Has<AgentStopFollowComp>(officer));
}

struct ReportCase {
    const char* name;
    Vector3 player; // the officer stands at the origin looking along +z
    // Replaces the score of level two in the config. At 300 the two noises report their whole sum,
    // 30 + 50 = 80; at 60 the report stops at 60 - 2 = 58, short of the second star.
    int entry2;     // the two-star threshold
    int reported;   // 0: nothing reported
};

class ReportTest : public ::testing::TestWithParam<ReportCase> {};

// Two noises of 30 and 50 around the officer; the first, his, 8 m wide.
const ReportCase kReports[] = {
    {"inside_the_noise", {0, 0, 6}, 300, 80},
    {"inside_capped_two_below_two_stars", {0, 0, 6}, 60, 58},
    {"seen_outside_the_noise", {0, 0, 9}, 300, 0},
};

// The case at 9 m is the telling one: the player is within the officer's 10 m sight but outside
// the 8 m noise, so seeing him is not enough. Inside the noise, both noises are used up and their
// scores reported together.
TEST_P(ReportTest, AnInvestigatingOfficerReportsThePlayerOnlyInsideHisNoise) {
    const ReportCase& c = GetParam();
    OfficerGame fixture;
    Testing::PoliceGame& game = fixture.game;
    game.config.policeConfig.wantedConfigsByStars[2].score = c.entry2;
    // A quarter of a second is 8 frames, so the checks after 7 and after 9 frames lie on either
    // side of it.
    game.config.policeConfig.playerDetectDelay = 0.25f;
    fixture.Start();
    const Entity officer = fixture.Officer({0, 0, 0});
    auto& noises = game.world->GetPool<CrimeNoiseComp>();
    Entity first{};
    for (int score : {30, 50}) {
        const Entity noise = game.world->NewEntity();
        CrimeNoiseComp& record = noises.Add(noise);
        // The second noise is 40 m away, so the player is never inside it, yet its score of 50
        // counts in the report.
        record.Position = score == 30 ? Vector3(0, 0, 0) : Vector3(40, 0, 0);
        record.Radius = 8;
        // Far longer than the nine frames of the test, so a noise that is gone was removed by the
        // report and did not run out.
        record.LifeTime = record.MaxLifeTime = 100;
        record.Score = score;
        if (score == 30) first = noise;
    }
    InvestigationComp& investigation = game.world->GetPool<InvestigationComp>().Add(officer);
    investigation.NoiseEntity = game.world->PackEntity(first);
    game.MoveTo(game.player, c.player);
    game.Frame(7); // seen for 7/32 s: not yet the delay
    EXPECT_EQ(game.Count<CrimeNoiseComp>(), 2);
    game.Frame(2);
    if (c.reported == 0) {
        EXPECT_EQ(game.Count<CrimeNoiseComp>(), 2);
        EXPECT_EQ(fixture.Record(), nullptr);
        EXPECT_TRUE(game.Has<InvestigationComp>(officer));
        return;
    }
    EXPECT_EQ(game.Count<CrimeNoiseComp>(), 0) << "every noise is gone";
    ASSERT_NE(fixture.Record(), nullptr);
    EXPECT_EQ(fixture.Record()->Score, c.reported);
    EXPECT_FALSE(game.Has<InvestigationComp>(officer));
}

INSTANTIATE_TEST_SUITE_P(Reports, ReportTest, ::testing::ValuesIn(kReports),
                         [](const auto& info) { return std::string(info.param.name); });

struct WalkCase {
    const char* name;
    float investigationRadius;
    Vector3 nextPoint; // after the first leg, which ends where it starts
};

class WalkTest : public ::testing::TestWithParam<WalkCase> {};

// The noise at the origin, the first point (2, 0, 2), legs of 4 m; the next
// point's draws go +z to (2, 0, 6), then -z to (2, 0, -2).
const WalkCase kWalks[] = {
    {"first_draw_inside_the_radius", 20, {2, 0, 6}},
    {"a_draw_outside_is_drawn_again", 3, {2, 0, -2}},
    {"radius_zero_walks_back_to_the_noise", 0, {0, 0, 0}},
};

// The point (2, 0, 6) is about 6.3 m from the noise: inside a radius of 20, outside one of 3. Its
// replacement (2, 0, -2) is about 2.8 m away and fits into 3. With radius 0 neither fits, and the
// officer heads for the noise itself.
TEST_P(WalkTest, TheNextPointLiesInsideTheRadiusOrIsTheNoise) {
    const WalkCase& c = GetParam();
    OfficerGame fixture;
    Testing::PoliceGame& game = fixture.game;
    PoliceConfig& police = game.config.policeConfig;
    police.investigationRadius = c.investigationRadius;
    police.firstInvestigationRadius = 4;
    police.investigationWalkDistance = 4;
    police.investigationWalkTimeLimit = 10;
    // One second is 32 frames, so the first frame's checks fall into the stop and the 33 frames
    // after them outlast it.
    police.investigationStopTime = 1;
    police.investigationSpeed = 2;
    fixture.Start();
    // More than 40 m from the officer, whose sight reaches 10 m without stars, so no sighting
    // interrupts the walk.
    game.MoveTo(game.player, {0, 0, -40});
    const Entity officer = fixture.Officer({2, 0, 2}, 180);
    const Entity noise = game.world->NewEntity();
    CrimeNoiseComp& record = game.world->GetPool<CrimeNoiseComp>().Add(noise);
    record.Radius = 8;
    record.LifeTime = record.MaxLifeTime = 100;
    game.world->GetPool<InvestigationComp>().Add(officer).NoiseEntity = game.world->PackEntity(noise);
    game.world->GetPool<IgnoreWayPointComp>().Add(officer);
    // Put on by hand so that the check below can show it being taken off once the investigation is
    // under way.
    game.world->GetPool<NeedsClosestWayPoint>().Add(officer);
    // The first two draws give the first point, where the officer already stands, so that leg ends
    // at once. Then 0.25 sends the next leg along +z and 0.75 along -z. They must be queued before
    // the frame that draws them.
    game.random.QueueValues({1.0f, 1.0f, 0.25f, 0.75f});
    game.Frame();
    const AgentComp& agent = fixture.Agent(officer);
    const InvestigationComp& walk = game.world->GetPool<InvestigationComp>().Get(officer);
    EXPECT_TRUE(walk.Activated);
    EXPECT_EQ(walk.State, InvestigationState::Stop);
    EXPECT_EQ(agent.targetPoint, c.nextPoint);
    EXPECT_EQ(agent.speed, 0.1f) << "creeping through the stop";
    EXPECT_EQ(agent.stopDistance, 0.3f);
    EXPECT_FALSE(game.Has<NeedsClosestWayPoint>(officer));
    game.Frame(33); // past the 1 s stop
    EXPECT_EQ(walk.State, InvestigationState::Walk);
    EXPECT_EQ(agent.speed, 2);
}

INSTANTIATE_TEST_SUITE_P(Walks, WalkTest, ::testing::ValuesIn(kWalks),
                         [](const auto& info) { return std::string(info.param.name); });

// The noise is deleted under an officer who is already walking to it. He has to drop the
// investigation together with its target and its speed.
TEST_F(OfficerFixture, AnOfficerWhoseNoiseEndedGoesBackToHisWayAndLeavesOutOfView) {
    Start();
    game.MoveTo(game.player, {0, 0, -40});
    const Entity officer = Officer({0, 0, 0});
    const Entity noise = game.world->NewEntity();
    game.world->GetPool<CrimeNoiseComp>().Add(noise).LifeTime = 100;
    game.world->GetPool<InvestigationComp>().Add(officer).NoiseEntity = game.world->PackEntity(noise);
    game.world->GetPool<IgnoreWayPointComp>().Add(officer);
    // One frame with the noise alive gives him a target, without which losing it below would prove
    // nothing.
    game.Frame();
    ASSERT_TRUE(Agent(officer).hasTarget);
    // The officer's investigation still holds the packed entity, which now refers to a noise that
    // no longer exists.
    game.world->DelEntity(noise);
    game.Frame();
    EXPECT_FALSE(game.Has<InvestigationComp>(officer));
    EXPECT_FALSE(game.Has<IgnoreWayPointComp>(officer));
    EXPECT_TRUE(game.Has<UnloadOffSightComp>(officer));
    EXPECT_TRUE(game.Has<NeedsClosestWayPoint>(officer));
    EXPECT_FALSE(Agent(officer).hasTarget);
    EXPECT_EQ(Agent(officer).speed, 1.5f);
}

// The player is 30 m away, beyond the officer's 10 m of sight, so the event alone has to mark the
// officer for unloading.
TEST_F(OfficerFixture, WhenTheWantedStateEndsOfficersLeaveOnceOutOfView) {
    Start();
    const Entity officer = Officer({0, 0, -30});
    // Raised by hand before the frame, so the test needs no wanted state that first has to run
    // out.
    game.bus.NewEventSingleton<WantedEndEvent>();
    game.Frame();
    EXPECT_TRUE(game.Has<UnloadOffSightComp>(officer));
}

} // namespace
