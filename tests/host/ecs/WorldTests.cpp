/*
 * Exercises entity lifetime in World together with the pools that hold the components. An entity
 * lives as long as it has components: deleting the last one deletes the entity, and its id is
 * later handed out again under a higher generation. Packed handles compare that generation, so
 * they stop resolving once the id is recycled or the world is destroyed. Misuse, such as adding to
 * a dead id or reading an absent component, is expected to throw std::logic_error and leave the
 * state as it was.
 */
#include "host/ecs/World.h"

#include <gtest/gtest.h>

using namespace Host::Ecs;

namespace {
struct Position {
    float X = 0;
};
struct Tag {};
// Holds a shared_ptr so that its use count reveals when a component is destroyed or left behind.
struct Shared {
    std::shared_ptr<int> Asset;
};
} // namespace

TEST(EcsWorld, RemovingTheLastComponentDeletesTheEntity) {
    World world;
    Entity e = world.NewEntity();
    world.GetPool<Position>().Add(e);
    world.GetPool<Tag>().Add(e);
    world.GetPool<Tag>().Del(e);
    EXPECT_TRUE(world.IsEntityAlive(e));
    world.GetPool<Tag>().Del(e); // absent: nothing happens
    EXPECT_TRUE(world.IsEntityAlive(e));
    world.GetPool<Position>().Del(e);
    EXPECT_FALSE(world.IsEntityAlive(e));
}

TEST(EcsWorld, AddingAPresentComponentThrowsAndKeepsTheFirst) {
    World world;
    Entity e = world.NewEntity();
    // A value other than the default 0, so a second Add that reset the component would be noticed.
    world.GetPool<Position>().Add(e).X = 3;
    EXPECT_THROW(world.GetPool<Position>().Add(e), std::logic_error);
    EXPECT_EQ(world.GetPool<Position>().Get(e).X, 3);
    EXPECT_THROW(world.GetPool<Tag>().Get(e), std::logic_error);
}

TEST(EcsWorld, AddingToAnIdThatIsNotAliveThrowsAndChangesNothing) {
    World world;
    auto& pool = world.GetPool<Position>();
    const Entity held = world.NewEntity(); // had a position, then deleted
    pool.Add(held);
    const Entity bare = world.NewEntity(); // deleted without ever having one
    const Entity kept = world.NewEntity();
    pool.Add(kept);
    world.DelEntity(held);
    world.DelEntity(bare);
    // Ids 0 and 1 were deleted and 2 is alive, so kept + 1 is 3, the first id never handed out.
    // The last two lie far above the range and below zero.
    for (Entity bad : {held, bare, kept + 1, 1 << 20, -1}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(pool.Add(bad), std::logic_error);
        EXPECT_FALSE(pool.Has(bad));
        EXPECT_EQ(pool.GetCount(), 1);
        EXPECT_EQ(world.GetAliveCount(), 1);
    }
}

TEST(EcsWorld, LookupsOfIdsOutsideThePoolAreAbsent) {
    World world;
    auto& pool = world.GetPool<Position>();
    Entity e = world.NewEntity();
    pool.Add(e).X = 5;
    // The lowest int is written as a subtraction because 2147483648 does not fit an int, and the
    // braced list needs one common type. Id 1 is just past the only entity, 0.
    for (Entity bad : {-1, -2147483647 - 1, 1, 1 << 20, 2147483647}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(pool.Has(bad));
        EXPECT_THROW(pool.Get(bad), std::logic_error);
    }
    pool.Del(e); // deleted with its last component: the slot reads absent again
    EXPECT_FALSE(pool.Has(e));
    EXPECT_THROW(pool.Get(e), std::logic_error);
}

TEST(EcsWorld, ComponentsKeepTheirValuesThroughGrowthAndSwapRemoval) {
    World world;
    auto& pool = world.GetPool<Position>();
    std::vector<Entity> entities;
    for (int i = 0; i < 1000; ++i) { // the dense array moves several times
        Entity e = world.NewEntity();
        pool.Add(e).X = static_cast<float>(i);
        entities.push_back(e);
    }
    // Lasts move into the holes; each entity dies with its only component.
    for (size_t i = 0; i < entities.size(); i += 3) pool.Del(entities[i]);
    // The loop steps through 0, 3, ... 999, which is 334 removals out of 1000.
    EXPECT_EQ(pool.GetCount(), 666);
    for (int i = 0; i < 334; ++i) pool.Add(world.NewEntity()).X = -1; // takes every freed id back
    for (size_t i = 0; i < entities.size(); ++i) {
        SCOPED_TRACE(i);
        ASSERT_TRUE(pool.Has(entities[i]));
        // Entity 3 was deleted and its id reused, so it reads -1; entity 4 was left alone and
        // still reads 4, wherever its component was moved.
        EXPECT_EQ(pool.Get(entities[i]).X, i % 3 == 0 ? -1.0f : static_cast<float>(i));
    }
    // The 334 later entities took freed ids, so the range of ids did not grow.
    EXPECT_EQ(world.GetEntitiesRange(), 1000);
}

TEST(EcsWorld, ComponentsAreValueInitialisedAndReleaseWhatTheyHold) {
    World world;
    auto asset = std::make_shared<int>(7);
    Entity a = world.NewEntity();
    Entity b = world.NewEntity();
    world.GetPool<Shared>().Add(a).Asset = asset;
    world.GetPool<Shared>().Add(b).Asset = asset;
    // One count for the local pointer and one for each of the two components.
    EXPECT_EQ(asset.use_count(), 3);
    world.DelEntity(a); // b's component moves into a's slot
    EXPECT_EQ(asset.use_count(), 2);
    EXPECT_EQ(world.GetPool<Shared>().Get(b).Asset, asset);
    world.DelEntity(a); // already dead: no-op
    Entity c = world.NewEntity();
    // This add takes the slot that b's component moved out of, so a pointer remaining there would
    // show up here.
    EXPECT_EQ(world.GetPool<Shared>().Add(c).Asset, nullptr);
    world.Destroy();
    EXPECT_EQ(asset.use_count(), 1);
}

TEST(EcsWorld, PackedEntitiesFailAfterRecyclingAndAfterDestroy) {
    // Kept on the heap so that the world can be freed while the handles to it are still in scope.
    auto world = std::make_unique<World>();
    auto& pool = world->GetPool<Position>();
    Entity first = world->NewEntity();
    pool.Add(first);
    PackedEntity packed = world->PackEntity(first);
    PackedEntityWithWorld withWorld = world->PackEntityWithWorld(first);

    // Starts as a value that is no entity id, so the check below proves that Unpack wrote it.
    Entity out = -1;
    World* owner = nullptr;
    ASSERT_TRUE(world->Unpack(packed, out));
    EXPECT_EQ(out, first);
    ASSERT_TRUE(withWorld.Unpack(owner, out));
    EXPECT_EQ(owner, world.get());

    // The position is the only component, so this also deletes the entity and frees its id.
    pool.Del(first);
    Entity recycled = world->NewEntity();
    pool.Add(recycled);
    ASSERT_EQ(recycled, first); // same id, new generation
    EXPECT_GT(world->GetEntityGen(recycled), packed.Gen);
    EXPECT_FALSE(world->Unpack(packed, out));
    EXPECT_FALSE(withWorld.Unpack(owner, out));

    // Packed anew with the current generation, so the failures after Destroy come from the world
    // being gone and not from a stale handle.
    PackedEntity fresh = world->PackEntity(recycled);
    PackedEntityWithWorld freshWithWorld = world->PackEntityWithWorld(recycled);
    EXPECT_FALSE(world->Unpack(PackedEntity{99, 1}, out)); // out of range
    world->Destroy();
    EXPECT_FALSE(world->IsAlive());
    EXPECT_FALSE(world->Unpack(fresh, out));
    EXPECT_FALSE(freshWithWorld.Unpack(owner, out));
    EXPECT_THROW(world->NewEntity(), std::logic_error);
    world.reset(); // freed world: the weak reference expires
    EXPECT_FALSE(freshWithWorld.Unpack(owner, out));
}

TEST(EcsWorld, WorldsAreIndependent) {
    World a;
    World b;
    Entity ea = a.NewEntity();
    a.GetPool<Position>().Add(ea).X = 1;
    Entity eb = b.NewEntity();
    // Ids are numbered per world, so both get the same one. A pool shared between worlds would
    // then wrongly report a position for eb.
    EXPECT_EQ(ea, eb);
    EXPECT_FALSE(b.GetPool<Position>().Has(eb));
    b.GetPool<Position>().Add(eb).X = 2;
    a.Destroy();
    EXPECT_TRUE(b.IsAlive());
    EXPECT_EQ(b.GetPool<Position>().Get(eb).X, 2);
}
