// The guide line between the player and a living follower that asks for it.
#include "CharacterFixture.h"

#include "characters/player/PlayerComps.h"
#include "characters/shared/CharacterComps.h"
#include "characters/vfx/FollowerLineSystem.h"
#include "characters/vfx/VfxComps.h"
#include "core/behaviours/FollowerLine.h"
#include "core/data/PlayerService.h"
#include "host/render/RegisterRender.h"
#include "host/scene/SceneObject.h"

using namespace Kestrine;
using Host::Vector3;
using Host::Ecs::Entity;

namespace {

// Runs the follower line system against a small world and checks when the guide object exists,
// where its two ends lie and when it goes. The fixture loads this template, injects the player
// service and places a player at (1, 0, 2). Tests then add followers, run frames and count live
// Guide roots. The service's followerLine handle leads from the system to the line it made.
// Behaviours and template are registered before the group is built.
constexpr const char* kLine = R"({"name": "Guide", "behaviours": [
  {"type": "FollowerLine", "fields": {"objectA": "A", "objectB": "B", "line": "."}}, {"type": "LineRenderer"}],
  "children": [{"name": "A"}, {"name": "B"}]})";

struct FollowerLineTest : ::testing::Test {
    void SetUp() override {
        // LineRenderer and FollowerLine are named as strings in the template, so both are
        // registered before the template is needed.
        Host::RegisterRenderBehaviours(game.behaviours);
        game.behaviours.Register<FollowerLine>("FollowerLine");
        game.config.followerLinePrefab.path = "Templates/Guide";
        game.Content({{"Templates/Guide.json", kLine}});
        game.Group<FollowerLineSystem>([&](Host::Ecs::Systems& group) { group.Inject(service); });
        player = game.Bound("Player", Vector3(1, 0, 2));
        game.Add<PlayerComp>(player);
    }
    Entity Follower(Vector3 at, Entity leader, bool wantsLine = true) {
        const Entity e = game.Bound("Follower", at);
        // The leader is stored as a packed entity, so the link is to one particular entity and not
        // to whatever leads nearby.
        game.Add<AgentFollowComp>(e).FollowEntity = game.world->PackEntity(leader);
        if (wantsLine) game.Add<FollowLineTargetComp>(e);
        return e;
    }
    int Lines() {
        int count = 0;
        for (Host::SceneObject* root : game.scene.RootObjects())
            count += root->Name() == "Guide" && !root->IsPendingDestroy();
        return count;
    }
    Kestrine::Testing::CharacterGame game;
    // The record is declared before the service because members are initialised in this order and
    // the service's constructor takes it.
    PlayerSaveData record;
    PlayerService service{record};
    Entity player = 0;
};

TEST_F(FollowerLineTest, MadeOnceWhileAFollowerAsksAndRemovedWhenItDies) {
    const Entity other = game.Bound("Stranger");
    Follower(Vector3(9, 0, 9), other);         // follows someone else
    Follower(Vector3(8, 0, 8), player, false); // no line asked for
    game.Frame();
    EXPECT_EQ(Lines(), 0);
    const Entity follower = Follower(Vector3(4, 0, 6), player);
    // Three frames rather than one, so a line made anew on each frame would show as a count above
    // 1.
    game.Frame(3);
    ASSERT_EQ(Lines(), 1);
    FollowerLine* line = service.followerLine.Get();
    ASSERT_NE(line, nullptr);
    Host::LineRenderer* renderer = line->line.Get();
    ASSERT_EQ(renderer->PositionCount(), 2);
    // Point 0 is the follower and point 1 the player; x and z are theirs, while y is 0.01 instead
    // of their 0.
    EXPECT_EQ(renderer->GetPosition(0), Vector3(4, 0.01f, 6));
    EXPECT_EQ(renderer->GetPosition(1), Vector3(1, 0.01f, 2));
    game.Add<DeadComp>(follower);
    game.Frame();
    EXPECT_EQ(Lines(), 0);
    // Either an unset handle or one that no longer resolves is accepted.
    EXPECT_FALSE(service.followerLine.IsSet() && service.followerLine.Get());
}

TEST_F(FollowerLineTest, WithoutAPlayerAnExistingLineStays) {
    Follower(Vector3(4, 0, 6), player);
    game.Frame();
    ASSERT_EQ(Lines(), 1);
    // Only the component goes; the player's entity and object remain, and so does the line.
    game.world->GetPool<PlayerComp>().Del(player);
    game.Frame();
    EXPECT_EQ(Lines(), 1);
}

} // namespace
