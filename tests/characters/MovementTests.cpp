/*
 * Drives the movement systems frame by frame on small scenes and checks where characters go and
 * which way they face. Patrols and waypoints only write an order into AgentComp, and
 * AgentMoveSystem turns that order into turning and walking, directly or through a navigation
 * agent and root motion. Tests for the systems that write orders leave AgentMoveSystem out and
 * read the order's fields, so nothing moves there by itself. Random choices come from scripted
 * draws, which makes the picked points exact.
 */
#include "CharacterFixture.h"

#include "characters/animation/AnimationComps.h"
#include "characters/animation/AnimationControllerSystem.h"
#include "characters/animation/RootMotionHelper.h"
#include "characters/movement/AgentMoveSystem.h"
#include "characters/movement/LookAtShootTargetSystem.h"
#include "characters/movement/MovementComps.h"
#include "characters/movement/PatrolSystem.h"
#include "characters/movement/WayPointSystem.h"
#include "characters/player/PlayerComps.h"
#include "characters/shared/CharacterComps.h"
#include "core/physics/PhysicsEventComps.h"
#include "core/spawn/SpawnComps.h"
#include "host/log/Log.h"
#include "host/nav/NavMeshBuilder.h"
#include "host/nav/NavMeshSurface.h"

using namespace Kestrine;
using Host::Vector3;
using Host::Ecs::Entity;
using Kestrine::Testing::CharacterGame;

namespace {

// Adds the MonoEntity behaviour and ties it to the entity. Trigger events name both of their sides
// by MonoEntity handles, so anything passed to them must be made this way.
Entity Mono(CharacterGame& game, const char* name, Vector3 at = Vector3(0.0f)) {
    const Entity e = game.Bound(name, at);
    game.ObjectOf(e).AddBehaviour<MonoEntity>().Make(*game.world, e);
    return e;
}

// The walker covers 3 units in its first second and halts 1 unit short of the target at z = 10.
// The turner has root motion, so the system may only turn it; its target is 3 units higher, yet it
// faces level.
TEST(AgentMoveTest, TransformAgentsTurnMoveAndStop) {
    CharacterGame game;
    game.Group<AgentMoveSystem>();
    const Entity walker = game.Bound("Walker", {0, 0, 0});
    auto& agent = game.Add<AgentComp>(walker);
    agent = {.speed = 3.0f, .hasTarget = true, .targetPoint = {0, 0, 10}, .stopDistance = 1.0f};
    const Entity turner = game.Bound("Turner", {0, 0, 0});
    game.Add<AgentComp>(turner) = {.speed = 3.0f, .rootMotion = true, .hasTarget = true, .targetPoint = {-5, 3, 0}};

    game.Frame(30); // one second
    EXPECT_NEAR(game.ObjectOf(walker).GetTransform().Position().z, 3.0f, 0.05f);
    EXPECT_FALSE(game.Get<AgentComp>(walker).isStopped);
    EXPECT_EQ(game.ObjectOf(turner).GetTransform().Position(), Vector3(0.0f)); // root motion: turned only
    EXPECT_NEAR(game.ObjectOf(turner).GetTransform().Forward().x, -1.0f, 1e-4f);

    // Nine units at speed 3 take 3 s, and 5 s have now passed, so the walker has had time to stop.
    game.Frame(120);
    EXPECT_TRUE(game.Get<AgentComp>(walker).isStopped);
    EXPECT_LE(10.0f - game.ObjectOf(walker).GetTransform().Position().z, 1.0f + 1e-3f);
    // The new target lies behind the walker. Still facing +z after ten frames means that a blocked
    // agent is not even turned.
    game.Add<BlockMovementComp>(walker);
    game.Get<AgentComp>(walker).targetPoint = {0, 0, -10};
    game.Frame(10);
    EXPECT_GT(game.ObjectOf(walker).GetTransform().Forward().z, 0.9f); // left alone
}

// An NPC on the navigation mesh reaches a target around a corner: the order
// goes to its agent, the agent steers, root motion moves the body and the
// body's place goes back to the agent.
TEST(AgentMoveTest, NavigationAgentReachesATargetAlongAPath) {
    CharacterGame game;
    Host::NavGeometry streets;
    // Two strips form an L: x from 0 to 20 along z = 0, and from its far end x from 16 to 20 up to
    // z = 18. The straight line from start to target leaves the mesh, so arriving proves that a
    // path was followed.
    streets.AddQuad({10, 0, 0}, {20, 4}, 0.0f, Host::NavArea::Walkable);
    streets.AddQuad({18, 0, 10}, {4, 16}, 0.0f, Host::NavArea::Walkable);
    Host::NavMeshData data;
    std::string error;
    ASSERT_TRUE(Host::NavMeshBuilder::Bake(streets, {}, data, error)) << error;
    game.scene.CreateObject("Nav").AddBehaviour<Host::NavMeshSurface>().SetMesh(data);

    auto controller = std::make_shared<Host::AnimatorController>();
    // Root motion takes its forward speed from the "Forward&Back" parameter, so the body moves
    // only while the animation system keeps that parameter above zero.
    ASSERT_TRUE(Host::AnimatorController::FromJson(
        R"({"parameters": [{"name": "Forward&Back"}, {"name": "StandWalkRun_Type"}, {"name": "Gender"}],
            "rootMotion": {"forward": "Forward&Back", "speed": 1}, "layers": [{"states": [{"name": "Walk"}]}]})",
        *controller, error))
        << error;

    game.Group<AgentMoveSystem, AnimationControllerSystem>();
    const Entity npc = game.Bound("Npc", {1, 0, 0});
    Host::SceneObject& body = game.ObjectOf(npc);
    auto& navAgent = body.AddBehaviour<Host::NavMeshAgent>();
    navAgent.SetEnabled(false); // switched on by the first order
    auto& animator = body.AddBehaviour<Host::Animator>();
    animator.SetController(controller);
    body.AddBehaviour<RootMotionHelper>();
    game.Add<AgentComp>(npc) = {.speed = 2.0f, .hasTarget = true, .targetPoint = {18, 0, 16}, .stopDistance = 0.6f};
    game.Add<NavAgentComp>(npc).agent = body.GetHandle<Host::NavMeshAgent>();
    game.Add<AnimControllerComp>(npc).animator = body.GetHandle<Host::Animator>();
    game.Add<AnimParamsComp>(npc).speedRange = {1.5f, 2.5f};

    // The two legs are at most 33 units, or 22 s at the slowest speed of 1.5, so 25 s are enough
    // to arrive.
    game.Frame(30 * 25);
    const float speed = game.Get<AgentComp>(npc).speed;
    EXPECT_GE(speed, 1.5f);
    EXPECT_LE(speed, 2.5f);
    // One speed is drawn from the range and written back to both of its ends, so a later draw can
    // only give the same value.
    EXPECT_EQ(game.Get<AnimParamsComp>(npc).speedRange.x, game.Get<AnimParamsComp>(npc).speedRange.y); // fixed for life
    EXPECT_TRUE(navAgent.Enabled());
    // The agent must not write the transform itself, or it would compete with root motion for the
    // body's position.
    EXPECT_FALSE(navAgent.UpdatePosition());
    // Looser than the stop distance of 0.6, which leaves room for the last step and for braking.
    EXPECT_LT(Host::Distance(body.GetTransform().Position(), Vector3(18, 0, 16)), 1.0f);
    EXPECT_TRUE(game.Get<AgentComp>(npc).isStopped);
    EXPECT_NEAR(animator.GetFloat("Forward&Back"), 0.0f, 1e-5f);

    // A sleeping character has its navigation agent switched off, so it is no longer steered.
    game.Add<SleepComp>(npc);
    game.Frame();
    EXPECT_FALSE(navAgent.Enabled());
}

TEST(LookAtShootTargetTest, HoldersFaceTheirChosenTarget) {
    CharacterGame game;
    game.Group<LookAtShootTargetSystem>();
    const Entity holder = game.Bound("Holder", {0, 0, 0});
    const Entity target = game.Bound("Target", {-4, 2, 0});
    auto& targets = game.Add<AttackTargetsComp>(holder);
    targets.HasTarget = true;
    targets.Entity = game.world->PackEntity(target);
    game.Frame();
    EXPECT_NEAR(game.ObjectOf(holder).GetTransform().Forward().x, -1.0f, 1e-4f);
    // The target is 2 units higher, but the holder only turns about its vertical axis and does not
    // lean.
    EXPECT_NEAR(game.ObjectOf(holder).GetTransform().Forward().y, 0.0f, 1e-4f);
}

TEST(PatrolTest, NextIndexRules) {
    Host::ScriptedRandom draws;
    // Walks a fresh three-point patrol from index 0 and returns the index chosen at each step. The
    // random generator is shared, so the draws for a random walk are queued just before it.
    auto walk = [&](bool random, bool loop, int steps) {
        PatrolComp patrol;
        patrol.points.resize(3);
        patrol.randomWalk = random;
        patrol.loop = loop;
        std::vector<int> seen;
        for (int i = 0; i < steps; ++i) {
            PatrolSystem::ChooseNext(patrol, draws);
            seen.push_back(patrol.currentIndex);
        }
        return seen;
    };
    EXPECT_EQ(walk(false, true, 4), (std::vector<int>{1, 2, 0, 1}));
    EXPECT_EQ(walk(false, false, 4), (std::vector<int>{1, 2, 2, 2})); // stays at its last point
    draws.QueueInts({2, 2, 0});
    EXPECT_EQ(walk(true, true, 3), (std::vector<int>{2, 2, 0})); // repeats allowed
    draws.QueueInts({2, 2, 0, 1});
    // The first draw gives 2. The second step draws 2 again, rejects it as visited and takes 0, so
    // the starting point does not count as visited. The third takes 1, and with all points used
    // the last two steps draw nothing.
    EXPECT_EQ(walk(true, false, 5), (std::vector<int>{2, 0, 1, 1, 1})); // each once, then stays
    // Nothing left over confirms that exactly the queued number of draws was used, the rejected
    // one included.
    EXPECT_EQ(draws.PendingInts(), 0);
}

// Reaching a point clears the target, moves the index on and starts the stand time of the point
// just reached. Only when that has run out does the walker get the next point with its speed.
TEST(PatrolTest, WalkingAndCarPatrolsReachStandAndGoOn) {
    CharacterGame game;
    game.Group<PatrolSystem>();
    // The limit is on the squared distance: 0.3 * 0.3 = 0.09 is below 0.1, so the walker counts as
    // arrived without taking a step.
    const Entity walker = game.Bound("Walker", {0.3f, 0, 0}); // within sqrt(0.1) of point 0
    auto& patrol = game.Add<PatrolComp>(walker);
    patrol.points = {{{0, 0, 0}, 1.5f, 0.5f}, {{5, 0, 0}, 2.5f, 0.0f}};
    patrol.loop = true;
    game.Add<AgentComp>(walker);
    game.Frame();
    EXPECT_FALSE(game.Get<AgentComp>(walker).hasTarget);
    EXPECT_EQ(game.Get<PatrolComp>(walker).currentIndex, 1);
    EXPECT_NEAR(game.Get<PatrolComp>(walker).standTime, 0.5f, 1e-5f);
    game.Frame(10);
    EXPECT_FALSE(game.Get<AgentComp>(walker).hasTarget); // still standing
    // The 0.5 s of standing are 15 frames. After ten the walker still waits, and after 16 it has
    // the next point.
    game.Frame(6);
    EXPECT_TRUE(game.Get<AgentComp>(walker).hasTarget);
    EXPECT_EQ(game.Get<AgentComp>(walker).targetPoint, Vector3(5, 0, 0));
    EXPECT_EQ(game.Get<AgentComp>(walker).speed, 2.5f);

    // Cars use a much wider limit: 3 * 3 = 9 is below 10. The index moves on in the first frame,
    // and the new position reaches the car's order in the second.
    const Entity car = game.Bound("Car", {3, 0, 0}); // within sqrt(10) of its first point
    auto& carPatrol = game.Add<PatrolComp>(car);
    carPatrol.points = {{{0, 0, 0}, 0, 0}, {{40, 0, 0}, 0, 0}};
    game.Add<AiCarComp>(car);
    game.Frame();
    EXPECT_TRUE(game.Get<AiCarComp>(car).HasForcedTargetPosition);
    EXPECT_EQ(game.Get<PatrolComp>(car).currentIndex, 1);
    game.Frame();
    EXPECT_EQ(game.Get<AiCarComp>(car).ForcedTargetPosition, Vector3(40, 0, 0));

    game.Add<PanicComp>(walker); // panic takes over: the patrol waits
    // Cleared by hand because a working patrol would set it again in the next frame; staying false
    // shows that panic holds the patrol back.
    game.Get<AgentComp>(walker).hasTarget = false;
    game.Frame();
    EXPECT_FALSE(game.Get<AgentComp>(walker).hasTarget);
}

// Make is what brings a linked route onto the entity, so the links are attached first. A route
// without points is dropped and logged under the object's name, while a start index of 7 for two
// points is reset to 0.
TEST(PatrolTest, RoutesFromContentAreCheckedAsTheyJoin) {
    CharacterGame game;
    Host::LogCapture log;
    Host::SceneObject& empty = game.scene.CreateObject("Empty");
    empty.AddBehaviour<MonoEntity>();
    empty.AddBehaviour<PatrolLink>();
    const Entity a = game.world->NewEntity();
    game.Add<AgentComp>(a);
    empty.GetBehaviour<MonoEntity>()->Make(*game.world, a);
    EXPECT_FALSE(game.Has<PatrolComp>(a));
    EXPECT_TRUE(log.Contains("Empty"));

    Host::SceneObject& far = game.scene.CreateObject("Far");
    far.AddBehaviour<MonoEntity>();
    auto& link = far.AddBehaviour<PatrolLink>();
    link.value.points.resize(2);
    link.value.currentIndex = 7;
    const Entity b = game.world->NewEntity();
    game.Add<AgentComp>(b);
    far.GetBehaviour<MonoEntity>()->Make(*game.world, b);
    ASSERT_TRUE(game.Has<PatrolComp>(b));
    EXPECT_EQ(game.Get<PatrolComp>(b).currentIndex, 0);
}

// A fork at the origin offers three ways on, and the walker's order shows which was taken. The one
// scripted draw, 2, picks the point at (0, 0, 10).
class WayPointTest : public ::testing::Test {
protected:
    void SetUp() override {
        game.Group<WayPointSystem>();
        game.random.QueueInts({2}); // the last of the three next points
        fork = Mono(game, "Fork", {0, 0, 0});
        auto& wayPoint = game.Add<WayPointComp>(fork);
        for (Vector3 at : {Vector3(10, 0, 0), Vector3(-10, 0, 0), Vector3(0, 0, 10)}) {
            Host::SceneObject& next = game.scene.CreateObject("Next");
            next.GetTransform().SetPosition(at);
            wayPoint.nextPoints.push_back(next.Handle());
        }
        walker = Mono(game, "Walker", {0, 0, 0});
        game.Add<AgentComp>(walker);
    }
    // Raises a trigger event with the waypoint as sender and the character as collider, then runs
    // one frame. Nothing in this group clears events, so it is deleted here, or the next frame
    // would handle it again. It is the last one added, hence back().
    void Enter(Entity sender, Entity collider) {
        auto& event = game.Add<OnTriggerEnterEvent>(game.world->NewEntity());
        event.SenderMonoEntity = game.ObjectOf(sender).GetHandle<MonoEntity>();
        event.ColliderMonoEntity = game.ObjectOf(collider).GetHandle<MonoEntity>();
        event.SenderGameObject = game.ObjectOf(sender).Handle();
        game.Frame();
        game.world->GetPool<OnTriggerEnterEvent>().Del(game.world->GetPool<OnTriggerEnterEvent>().GetEntities().back());
    }
    CharacterGame game;
    Entity fork = 0, walker = 0;
};

TEST_F(WayPointTest, EnteringSendsTheWalkerOnAndFleeingTakesTheBranchAway) {
    Enter(fork, walker);
    EXPECT_TRUE(game.Get<AgentComp>(walker).hasTarget);
    EXPECT_EQ(game.Get<AgentComp>(walker).targetPoint, Vector3(0, 0, 10));

    // The player stands next to the branch at (10, 0, 0). The branch at (-10, 0, 0) is the
    // farthest from there, 22 units against about 15 and 2, and it is the one a panicking walker
    // must take.
    const Entity player = game.Bound("Player", {12, 0, 1});
    game.Add<PlayerComp>(player);
    game.Add<PanicComp>(walker);
    Enter(fork, walker);
    EXPECT_EQ(game.Get<AgentComp>(walker).targetPoint, Vector3(-10, 0, 0));
}

TEST_F(WayPointTest, IgnoredEntriesLeaveTheOrder) {
    // Sets a target that matches no waypoint before each entry, so any new order would be noticed.
    // Each obstacle is taken away before the next is added, so every check has a single cause.
    auto expectUnchanged = [&](const char* why) {
        game.Get<AgentComp>(walker).targetPoint = Vector3(1, 2, 3);
        Enter(fork, walker);
        EXPECT_EQ(game.Get<AgentComp>(walker).targetPoint, Vector3(1, 2, 3)) << why;
    };
    game.Add<InBattleComp>(walker);
    expectUnchanged("in battle");
    game.world->GetPool<InBattleComp>().Del(walker);
    game.Add<PlayerComp>(walker);
    expectUnchanged("the player");
    game.world->GetPool<PlayerComp>().Del(walker);
    game.Get<WayPointComp>(fork).disabled = true;
    expectUnchanged("disabled");
    game.Get<WayPointComp>(fork).disabled = false;
    game.Get<WayPointComp>(fork).nextPoints.clear();
    expectUnchanged("a dead end");
}

// The walker at (4, 0, 4) is about 1.4 units from the near waypoint and 5.7 from the fork. It is
// sent to the waypoint itself, not to one of its next points, and the request is removed once
// answered.
TEST_F(WayPointTest, ClosestWayPointOnRequest) {
    const Entity near = Mono(game, "Near", {3, 0, 3});
    game.Add<WayPointComp>(near).disabled = true; // disabled ones count
    game.ObjectOf(walker).GetTransform().SetPosition({4, 0, 4});
    game.Add<NeedsClosestWayPoint>(walker);
    game.Frame();
    EXPECT_EQ(game.Get<AgentComp>(walker).targetPoint, Vector3(3, 0, 3));
    EXPECT_FALSE(game.Has<NeedsClosestWayPoint>(walker));

    CharacterGame lonely; // no waypoints at all: dropped, order untouched
    lonely.Group<WayPointSystem>();
    const Entity alone = lonely.Bound("Alone");
    lonely.Add<AgentComp>(alone).targetPoint = {7, 7, 7};
    lonely.Add<NeedsClosestWayPoint>(alone);
    lonely.Frame();
    EXPECT_FALSE(lonely.Has<NeedsClosestWayPoint>(alone));
    EXPECT_EQ(lonely.Get<AgentComp>(alone).targetPoint, Vector3(7, 7, 7));
    EXPECT_FALSE(lonely.Get<AgentComp>(alone).hasTarget);
}

} // namespace
