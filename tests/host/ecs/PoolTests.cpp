#include "host/ecs/World.h"

#include <gtest/gtest.h>

#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

using namespace Host::Ecs;

namespace {
struct Health {
    int Value = 0;
};

// Counts live instances, so a component constructed or destroyed twice, or
// never, shows up.
struct Tracked {
    static inline int Live = 0;
    int Value = 0;
    Tracked() { ++Live; }
    Tracked(const Tracked& other) : Value(other.Value) { ++Live; }
    Tracked& operator=(const Tracked&) = default;
    ~Tracked() { --Live; }
};

constexpr int kManyPages = 5 * static_cast<int>(Pool<Health>::kPageSize) + 7;

class EcsPool : public ::testing::Test {
protected:
    // Entities 0 .. count-1, each with a Health equal to its id.
    std::vector<Health*> AddMany(int count) {
        std::vector<Health*> held;
        for (int i = 0; i < count; ++i) {
            Entity e = world.NewEntity();
            Health& h = pool.Add(e);
            h.Value = e;
            held.push_back(&h);
        }
        return held;
    }

    World world;
    Pool<Health>& pool = world.GetPool<Health>();
};
} // namespace

TEST_F(EcsPool, ReferencesSurviveAddsThatGrowThePool) {
    Health& first = pool.Add(world.NewEntity());
    first.Value = -5;
    const std::vector<Health*> held = AddMany(kManyPages); // several new pages
    EXPECT_EQ(first.Value, -5);
    EXPECT_EQ(&pool.Get(0), &first);
    for (size_t i = 0; i < held.size(); ++i) {
        SCOPED_TRACE(i);
        const Entity e = static_cast<Entity>(i + 1);
        ASSERT_EQ(&pool.Get(e), held[i]);
        EXPECT_EQ(held[i]->Value, e);
    }
}

TEST_F(EcsPool, ARemovalMovesOnlyTheLastComponent) {
    const std::vector<Health*> held = AddMany(kManyPages);
    const Entity removed = 3;
    const Entity last = kManyPages - 1;
    pool.Del(removed);
    EXPECT_FALSE(pool.Has(removed));
    EXPECT_EQ(&pool.Get(last), held[static_cast<size_t>(removed)]); // the last fills the hole
    EXPECT_EQ(pool.Get(last).Value, last);
    for (Entity e = 0; e < last; ++e) {
        if (e == removed) continue;
        SCOPED_TRACE(e);
        ASSERT_EQ(&pool.Get(e), held[static_cast<size_t>(e)]);
        EXPECT_EQ(held[static_cast<size_t>(e)]->Value, e);
    }
    EXPECT_EQ(pool.GetEntities()[static_cast<size_t>(removed)], last);
    EXPECT_EQ(&pool.GetAt(static_cast<size_t>(removed)), &pool.Get(last));
}

TEST_F(EcsPool, RemovalsFromAnyPageKeepEveryOwnerAtItsComponent) {
    AddMany(kManyPages);
    constexpr auto kPage = static_cast<Entity>(Pool<Health>::kPageSize);
    // The first and last slot of a page, one inside a later page, the pool's last.
    const Entity removals[] = {0, kPage - 1, kPage, 3 * kPage + 5, kManyPages - 1, 2 * kPage + 1};
    for (const Entity removed : removals) {
        SCOPED_TRACE(removed);
        pool.Del(removed);
        ASSERT_FALSE(pool.Has(removed));
        const std::vector<Entity>& owners = pool.GetEntities();
        for (size_t i = 0; i < owners.size(); ++i) {
            ASSERT_EQ(&pool.GetAt(i), &pool.Get(owners[i])) << "dense index " << i;
            ASSERT_EQ(pool.Get(owners[i]).Value, owners[i]);
        }
    }
    EXPECT_EQ(pool.GetCount(), kManyPages - static_cast<int>(std::size(removals)));
}

TEST_F(EcsPool, ComponentsAreDestroyedOnceOnRemovalAndWithTheWorld) {
    {
        World own;
        auto& tracked = own.GetPool<Tracked>();
        std::vector<Entity> entities;
        for (int i = 0; i < kManyPages; ++i) {
            entities.push_back(own.NewEntity());
            tracked.Add(entities.back()).Value = i;
        }
        EXPECT_EQ(Tracked::Live, kManyPages);
        for (size_t i = 0; i < entities.size(); i += 2) tracked.Del(entities[i]); // from the middle and the end
        EXPECT_EQ(Tracked::Live, tracked.GetCount());
        for (int i = 0; i < 10; ++i) tracked.Add(own.NewEntity()); // refills kept pages
        EXPECT_EQ(Tracked::Live, tracked.GetCount());
        EXPECT_EQ(tracked.Get(entities[1]).Value, 1);
        const int alive = own.GetAliveCount();
        own.GetPool<Health>().Add(entities[1]);
        tracked.Clear();
        EXPECT_EQ(Tracked::Live, 0);
        EXPECT_EQ(own.GetAliveCount(), 1); // all but the one with another component deleted
        EXPECT_LT(own.GetAliveCount(), alive);
        EXPECT_TRUE(own.IsEntityAlive(entities[1]));
        tracked.Add(entities[1]).Value = 5; // the pool takes components again
        EXPECT_EQ(Tracked::Live, 1);
    }
    EXPECT_EQ(Tracked::Live, 0);
}

namespace {
struct Mark {};
struct Other {};

// Entities with Mark; every third also has Other, so clearing Mark deletes
// the others and lets the Other-without-Mark filter, if made, gain entities.
struct ClearWorld {
    World world;
    Pool<Mark>& marks = world.GetPool<Mark>();
    Pool<Other>& others = world.GetPool<Other>();
    Filter& withMark = world.GetFilter<Inc<Mark, Other>>();
    Filter* withoutMark = nullptr;
    explicit ClearWorld(bool excluding) {
        if (excluding) withoutMark = &world.GetFilter<Inc<Other>, Exc<Mark>>();
        for (int i = 0; i < 12; ++i) {
            Entity e = world.NewEntity();
            marks.Add(e);
            if (i % 3 == 0) others.Add(e);
        }
        marks.Del(4); // pool order differs from id order
        marks.Add(world.NewEntity());
    }
    // What a later frame can observe: filter orders and which ids come back.
    std::vector<std::vector<Entity>> Observe() {
        std::vector<Entity> recycled;
        recycled.reserve(4);
        for (int i = 0; i < 4; ++i) recycled.push_back(world.NewEntity());
        return {withMark.GetEntities(),
                withoutMark ? withoutMark->GetEntities() : std::vector<Entity>{},
                recycled,
                {world.GetAliveCount()}};
    }
};
} // namespace

// With a filter that excludes the type, the clear tells it entity by entity;
// without one, it goes through the owners in one pass.
TEST(EcsPoolClear, ClearsAsDeletingEachFromTheLast) {
    for (const bool excluding : {true, false}) {
        ClearWorld expected(excluding);
        while (expected.marks.GetCount() > 0) expected.marks.Del(expected.marks.GetEntities().back());
        const auto expectedObserved = expected.Observe();
        for (const bool walking : {false, true}) {
            SCOPED_TRACE(std::string(walking ? "while a filter of the type is walked" : "unlocked") +
                         (excluding ? ", a filter excludes it" : ""));
            ClearWorld bulk(excluding);
            if (walking)
                for (Entity e : bulk.withMark) {
                    (void)e;
                    bulk.marks.Clear();
                }
            else
                bulk.marks.Clear();
            EXPECT_EQ(bulk.marks.GetCount(), 0);
            EXPECT_FALSE(bulk.marks.Has(0));
            EXPECT_EQ(bulk.Observe(), expectedObserved);
        }
    }
}

namespace {
// Throws from its constructor while Fail is set.
struct Fragile {
    static inline bool Fail = false;
    int Value = 7;
    Fragile() {
        if (Fail) throw std::runtime_error("no");
    }
};
} // namespace

TEST(EcsPoolAdd, AThrowingConstructorLeavesNoTrace) {
    World world;
    auto& fragile = world.GetPool<Fragile>();
    auto& health = world.GetPool<Health>();
    Filter& both = world.GetFilter<Inc<Fragile, Health>>();
    const Entity kept = world.NewEntity();
    fragile.Add(kept);
    const Entity e = world.NewEntity();
    health.Add(e);
    Fragile::Fail = true;
    EXPECT_THROW(fragile.Add(e), std::runtime_error);
    Fragile::Fail = false;
    EXPECT_FALSE(fragile.Has(e));
    EXPECT_EQ(fragile.GetCount(), 1);
    EXPECT_EQ(world.GetComponentsCount(e), 1);
    EXPECT_EQ(both.GetEntitiesCount(), 0);
    EXPECT_EQ(fragile.Add(e).Value, 7); // the slot is free for the next add
    EXPECT_EQ(fragile.GetEntities(), (std::vector<Entity>{kept, e}));
    EXPECT_EQ(both.GetEntities(), (std::vector<Entity>{e}));
}
