// Followers: the walk order, getting into the target's car and out again,
// and the target authored as a scene reference.
#include "characters/follow/AgentFollowSystem.h"
#include "characters/follow/AgentFollowTargetMonoEntitySystem.h"
#include "characters/follow/FollowComps.h"
#include "characters/movement/MovementComps.h"
#include "characters/shared/CharacterComps.h"
#include "characters/shared/CombatComps.h"
#include "host/scene/SceneObject.h"
#include "tests/characters/CharacterFixture.h"

#include <limits>

namespace Kestrine::Testing {
namespace {

using Host::Ecs::Entity;

// Sets one follower after one target on the x axis and checks the orders the follow systems write.
// The target stands at the origin unless a test seats it in a car, so the follower's x is its
// distance. No system in this group carries the follower along, so it stays where Place put it and
// counts as standing still. SeatTarget must run before the frame in which boarding is expected,
// and a test ends the ride by changing the target, the car or the follow component. Boarding shows
// as an InCarComp on the follower.
struct FollowGame : CharacterGame {
    Entity target = Bound("Target", {0, 0, 0});
    Entity follower = Bound("Follower", {5, 0, 0});

    // The defaults give a band from 1 to 15, and the follower starts inside it at 5.
    FollowGame(float stop = 1, float follow = 15) {
        Group<AgentFollowTargetMonoEntitySystem, AgentFollowSystem>();
        Add<AgentComp>(follower);
        AgentFollowComp& f = Add<AgentFollowComp>(follower);
        f.FollowEntity = world->PackEntity(target);
        f.FollowSpeed = 4;
        f.StopDistance = stop;
        f.FollowDistance = follow;
    }
    AgentFollowComp& Follow() { return Get<AgentFollowComp>(follower); }
    AgentComp& Agent() { return Get<AgentComp>(follower); }
    void Place(Entity e, float x) { ObjectOf(e).GetTransform().SetPosition({x, 0, 0}); }
    // A car at x with the target seated in it, as the theft leaves them.
    Entity SeatTarget(float x, const char* referenceId = nullptr) {
        const Entity car = Bound("Car", {x, 0, 0});
        Add<CarComp>(car);
        if (referenceId) Add<ReferenceIdComp>(car).Id = referenceId;
        InCarComp& seat = Add<InCarComp>(target);
        seat.CarEntity = car;
        // The seat names the car twice, as a plain entity and as a packed one, and both must mean
        // the same car.
        seat.PackedCarEntity = world->PackEntity(car);
        // The target is moved to the car, so distance to either is the same.
        Place(target, x);
        return car;
    }
};

// The speed and the squared distance are written even when no walk is ordered: at 0.5 the follower
// stands still, with 0.25 recorded.
TEST(Followers, WalkInsideTheBandAndStandStillOutsideIt) {
    const struct {
        float distance;
        bool walks;
    } cases[] = {{0.5f, false}, {1.5f, true}, {14.5f, true}, {15.5f, false}};
    for (const auto& c : cases) {
        FollowGame game;
        game.Place(game.follower, c.distance);
        game.Frame();
        EXPECT_EQ(game.Agent().hasTarget, c.walks) << c.distance;
        EXPECT_FLOAT_EQ(game.Agent().speed, 4);
        EXPECT_FLOAT_EQ(game.Follow().LastFollowDistanceSqr, c.distance * c.distance);
    }
}

TEST(Followers, ALostTargetKeepsTheLastOrder) {
    FollowGame game;
    game.Frame();
    ASSERT_TRUE(game.Agent().hasTarget);
    game.world->DelEntity(game.target);
    game.Frame();
    EXPECT_TRUE(game.Agent().hasTarget);
    // The walk order stays, but the remembered distance goes back to the largest float, so no old
    // value is left from the lost target.
    EXPECT_EQ(game.Follow().LastFollowDistanceSqr, std::numeric_limits<float>::max());
}

TEST(Followers, BoardStuckFromFourUnitsElseWithinTheGreaterOfStopAndTwo) {
    // With a stop of 1 the limit is 2, so 1.9 boards at once; with a stop of 3 it is 3, so 2.9
    // does. Beyond that the follower must have stood still for half a second: 20 frames are 0.67
    // s, 2 frames are not enough. At 4.5 even standing still does not help.
    const struct {
        const char* name;
        float stop;
        float distance;
        int frames; // standing still this long
        bool boards;
    } cases[] = {
        {"3.5 away, not yet stuck", 1, 3.5f, 2, false}, {"3.5 away, stuck half a second", 1, 3.5f, 20, true},
        {"4.5 away, stuck", 1, 4.5f, 20, false},        {"1.9 away", 1, 1.9f, 1, true},
        {"2.9 away, stop 3", 3, 2.9f, 1, true},
    };
    for (const auto& c : cases) {
        // With a follow distance of 0 each case lies beyond the band, so boarding cannot depend on
        // it.
        FollowGame game(c.stop, 0);
        const Entity car = game.SeatTarget(0);
        game.Place(game.follower, c.distance);
        game.Frame(c.frames);
        ASSERT_EQ(game.Has<InCarComp>(game.follower), c.boards) << c.name;
        if (!c.boards) {
            EXPECT_FLOAT_EQ(game.Agent().stopDistance, 0) << c.name; // walks right up to the car
            continue;
        }
        Host::SceneObject& self = game.ObjectOf(game.follower);
        EXPECT_FALSE(self.ActiveSelf());
        // As a child of the car, the hidden follower moves along with it.
        EXPECT_EQ(self.Parent(), &game.ObjectOf(car));
        // The largest float as delay keeps the block from running out during the ride; getting out
        // has to remove it.
        EXPECT_EQ(game.Get<BlockMovementComp>(game.follower).Delay, std::numeric_limits<float>::max());
    }
}

TEST(Followers, ACarWhoseIdDiffersIsNotBoardedButFollowedOnFoot) {
    FollowGame game;
    game.Follow().RequreCarReferenceId = "Taxi";
    game.SeatTarget(0, "Van");
    // Near enough to board at once, so only the differing id keeps him out. He then keeps his own
    // stop distance of 1 instead of the 0 used to walk up to a car.
    game.Place(game.follower, 1.5f);
    game.Frame(30);
    EXPECT_FALSE(game.Has<InCarComp>(game.follower));
    EXPECT_TRUE(game.Agent().hasTarget);
    EXPECT_FLOAT_EQ(game.Agent().stopDistance, 1);
}

TEST(Followers, GetOutWhenTheTargetDoesUnlessLockedIn) {
    for (bool locked : {false, true}) {
        FollowGame game;
        game.Follow().LockInCar = locked;
        game.SeatTarget(0);
        game.Place(game.follower, 1.5f);
        game.Frame();
        ASSERT_TRUE(game.Has<InCarComp>(game.follower));
        // Taking the seat off the target is all that getting out means to the follower.
        game.world->GetPool<InCarComp>().Del(game.target);
        game.Frame();
        EXPECT_EQ(game.Has<InCarComp>(game.follower), locked);
        if (locked) continue;
        EXPECT_TRUE(game.ObjectOf(game.follower).ActiveSelf());
        EXPECT_FALSE(game.Has<BlockMovementComp>(game.follower));
        // He is put one unit along x from the car at 0, not back at the 1.5 where he got in.
        EXPECT_FLOAT_EQ(game.ObjectOf(game.follower).GetTransform().Position().x, 1);
    }
}

TEST(Followers, AreOutNextToTheCarWhenItDies) {
    FollowGame game;
    // Locked in, he would stay when the target leaves, so getting out here is due to the car's
    // death alone.
    game.Follow().LockInCar = true;
    const Entity car = game.SeatTarget(0);
    game.Place(game.follower, 1.5f);
    game.Frame();
    ASSERT_TRUE(game.Has<InCarComp>(game.follower));
    // Moved after boarding, so the exit has to be worked out from where the car is now: 20 + 1 =
    // 21 on x, and the car's own 3 on z.
    game.ObjectOf(car).GetTransform().SetPosition({20, 0, 3});
    game.Add<DeadComp>(car);
    game.Frame();
    EXPECT_FALSE(game.Has<InCarComp>(game.follower));
    const Host::Vector3 at = game.ObjectOf(game.follower).GetTransform().Position();
    EXPECT_FLOAT_EQ(at.x, 21);
    EXPECT_FLOAT_EQ(at.z, 3);
}

TEST(Followers, AStopRequestTakesThemOutAndEndsFollowing) {
    FollowGame game;
    game.SeatTarget(0);
    game.Place(game.follower, 1.5f);
    // Half a second is 15 frames. The first frame is enough to board, and the 15 after it run the
    // timer out while he is seated.
    game.Add<FollowTimerComp>(game.follower).Time = 0.5f;
    game.Frame();
    ASSERT_TRUE(game.Has<InCarComp>(game.follower));
    game.Frame(15);
    EXPECT_FALSE(game.Has<AgentFollowComp>(game.follower));
    EXPECT_FALSE(game.Has<InCarComp>(game.follower));
}

TEST(FollowTargets, APendingTargetIsResolvedOnceMadeOrDroppedWhenGone) {
    for (bool destroyed : {false, true}) {
        FollowGame game;
        Host::SceneObject& later = game.scene.CreateObject("Later");
        auto& mono = later.AddBehaviour<MonoEntity>();
        // The handle points to a link that exists but has no entity yet, which is why the request
        // must wait instead of being dropped.
        game.Add<AgentFollowTargetMonoEntityComp>(game.follower).MonoEntity = later.GetHandle<MonoEntity>();
        game.Frame();
        EXPECT_TRUE(game.Has<AgentFollowTargetMonoEntityComp>(game.follower)); // not made yet: it waits
        if (destroyed) {
            game.scene.Destroy(later);
            game.Frame(2);
            EXPECT_FALSE(game.Has<AgentFollowTargetMonoEntityComp>(game.follower));
            continue;
        }
        const Entity made = game.world->NewEntity();
        mono.Make(*game.world, made);
        game.Frame();
        EXPECT_FALSE(game.Has<AgentFollowTargetMonoEntityComp>(game.follower));
        // The resolved entity replaces the target set by the constructor.
        EXPECT_EQ(game.Follow().FollowEntity, game.world->PackEntity(made));
    }
}

} // namespace
} // namespace Kestrine::Testing
