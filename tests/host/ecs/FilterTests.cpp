#include "host/ecs/World.h"

#include <gtest/gtest.h>

#include <functional>

using namespace Host::Ecs;

namespace {
struct A {
    int V = 0;
};
struct B {};
struct C {};

std::vector<Entity> Walk(Filter& filter) {
    std::vector<Entity> seen;
    for (Entity e : filter) seen.push_back(e);
    return seen;
}

struct Fixture {
    World world;
    Pool<A>& a = world.GetPool<A>();
    Pool<B>& b = world.GetPool<B>();
    Pool<C>& c = world.GetPool<C>();
    Entity Make(bool withB = false, bool withC = false) {
        Entity e = world.NewEntity();
        a.Add(e);
        if (withB) b.Add(e);
        if (withC) c.Add(e);
        return e;
    }
};
} // namespace

TEST(EcsFilter, OrderAppendsOnMatchAndSwapsWithLastOnUnmatch) {
    Fixture fx;
    auto& world = fx.world;
    auto& b = fx.b;
    auto Make = [&](bool withB = false) { return fx.Make(withB); };
    for (int i = 0; i < 4; ++i) Make(); // 0 1 2 3
    Filter& filter = world.GetFilter<Inc<A>, Exc<B>>();
    EXPECT_EQ(Walk(filter), (std::vector<Entity>{0, 1, 2, 3}));
    b.Add(1); // unmatch: last (3) takes its place
    EXPECT_EQ(Walk(filter), (std::vector<Entity>{0, 3, 2}));
    b.Del(1); // matches again: appended
    EXPECT_EQ(Walk(filter), (std::vector<Entity>{0, 3, 2, 1}));
    Filter& again = world.GetFilter<Inc<A>, Exc<B>>();
    EXPECT_EQ(&filter, &again); // cached
}

// Each case changes the walked filter's own entities during a walk over
// entities 0..3; `visited` is what the walk sees, `after` the settled order.
struct OwnFilterCase {
    const char* name;
    void (*change)(Fixture&, Entity visiting);
    std::vector<Entity> visited;
    std::vector<Entity> after;
};

// The two forms of a walk: range-for, and Each with the included components.
using WalkForm = void (*)(Filter&, const std::function<void(Entity)>&);
const std::pair<const char*, WalkForm> kWalkForms[] = {
    {"range-for",
     [](Filter& filter, const std::function<void(Entity)>& visit) {
         for (Entity e : filter) visit(e);
     }},
    {"Each",
     [](Filter& filter, const std::function<void(Entity)>& visit) {
         filter.Each<A>([&](Entity e, A& a) {
             EXPECT_EQ(a.V, e * 10); // the visited entity's own component
             visit(e);
         });
     }},
};

TEST(EcsFilter, ChangesToTheWalkedFilterAreDeferred) {
    const OwnFilterCase cases[] = {
        {"remove own component while visiting", [](Fixture& f, Entity e) { f.b.Add(e); }, {0, 1, 2, 3}, {}},
        {"remove a later entity",
         [](Fixture& f, Entity e) {
             if (e == 0) f.b.Add(2);
         },
         {0, 1, 3},
         {0, 1, 3}},
        {"delete a later entity and recycle its id",
         [](Fixture& f, Entity e) {
             if (e != 0) return;
             f.world.DelEntity(2);
             f.a.Add(f.world.NewEntity()); // gets id 2 back
         },
         {0, 1, 3},
         {0, 1, 2, 3}},
        {"a new entity, then a later one deleted and its id recycled",
         [](Fixture& f, Entity e) {
             if (e != 0) return;
             f.Make(); // deferred first: the deleted one must still not be visited
             f.world.DelEntity(2);
             f.a.Add(f.world.NewEntity()); // gets id 2 back
         },
         {0, 1, 3},
         {0, 1, 2, 3, 4}},
        {"new matching entity is not visited",
         [](Fixture& f, Entity e) {
             if (e == 0) f.Make();
         },
         {0, 1, 2, 3},
         {0, 1, 2, 3, 4}},
        {"removed and re-added is still visited",
         [](Fixture& f, Entity e) {
             if (e == 0) {
                 f.b.Add(1);
                 f.b.Del(1);
             }
         },
         {0, 1, 2, 3},
         {0, 1, 2, 3}},
    };
    for (const auto& [formName, walk] : kWalkForms)
        for (const auto& tc : cases) {
            SCOPED_TRACE(std::string(formName) + ": " + tc.name);
            Fixture f;
            for (int i = 0; i < 4; ++i) f.a.Get(f.Make()).V = i * 10;
            Filter& filter = f.world.GetFilter<Inc<A>, Exc<B>>();
            std::vector<Entity> visited;
            walk(filter, [&](Entity e) {
                visited.push_back(e);
                tc.change(f, e);
                EXPECT_EQ(filter.GetEntitiesCount(), 4); // unchanged while walked
            });
            EXPECT_EQ(visited, tc.visited);
            EXPECT_EQ(Walk(filter), tc.after);
        }
}

TEST(EcsFilter, EachHandsTheIncludedComponentsOnly) {
    Fixture fx;
    for (int i = 0; i < 3; ++i) fx.a.Get(fx.Make(true)).V = i + 1;
    Filter& filter = fx.world.GetFilter<Inc<A, B>>();
    int sum = 0;
    filter.Each<B, A>([&](Entity, B&, A& a) { sum += a.V; }); // any order of the included types
    EXPECT_EQ(sum, 6);
    EXPECT_THROW(filter.Each<C>([](Entity, C&) {}), std::logic_error);
    EXPECT_FALSE(filter.IsLocked()); // a refused walk leaves the filter unlocked
}

TEST(EcsFilter, NestedWalksSettleAtTheOutermostEnd) {
    Fixture fx;
    auto& world = fx.world;
    auto& b = fx.b;
    auto Make = [&](bool withB = false) { return fx.Make(withB); };
    for (int i = 0; i < 3; ++i) Make();
    Filter& filter = world.GetFilter<Inc<A>, Exc<B>>();
    for (Entity outer : filter) {
        for (Entity inner : filter)
            if (outer == 0 && inner == 0) b.Add(0);
        EXPECT_TRUE(filter.IsLocked());
        EXPECT_EQ(filter.GetEntitiesCount(), 3);
    }
    EXPECT_EQ(Walk(filter), (std::vector<Entity>{2, 1}));
}

TEST(EcsFilter, OtherFiltersSeeChangesAtOnce) {
    Fixture fx;
    auto& world = fx.world;
    auto& c = fx.c;
    auto Make = [&](bool withB = false) { return fx.Make(withB); };
    for (int i = 0; i < 3; ++i) Make();
    Filter& requests = world.GetFilter<Inc<A>>();
    Filter& controls = world.GetFilter<Inc<A, C>>();
    int created = 0;
    for (Entity e : requests) {
        (void)e;
        // Only the first request finds no control and makes one.
        if (controls.GetEntitiesCount() == 0) {
            c.Add(0);
            ++created;
        }
    }
    EXPECT_EQ(created, 1);
    EXPECT_EQ(Walk(controls), (std::vector<Entity>{0}));
}

TEST(EcsFilter, FilterMadeLateListsExistingEntitiesInIdOrder) {
    Fixture fx;
    auto& world = fx.world;
    auto& b = fx.b;
    auto Make = [&](bool withB = false) { return fx.Make(withB); };
    Make(true);
    Make(true);
    Make();
    b.Del(0); // entity 0 keeps A
    Filter& filter = world.GetFilter<Inc<A>, Exc<B>>();
    EXPECT_EQ(Walk(filter), (std::vector<Entity>{0, 2}));
}

namespace {
struct Pos {
    int V = 0;
};
struct Vel {
    int V = 0;
};
struct PairWorld {
    World world;
    Pool<Pos>& pos = world.GetPool<Pos>();
    Pool<Vel>& vel = world.GetPool<Vel>();
    Filter& both = world.GetFilter<Inc<Pos, Vel>>();
    void Give(Entity e) {
        if (!pos.Has(e)) pos.Add(e).V = e * 10;
        if (!vel.Has(e)) vel.Add(e).V = e * 10 + 1;
    }
    // What Each visits, checking that each visit gets its entity's own components.
    std::vector<Entity> EachWalk() {
        std::vector<Entity> seen;
        both.Each<Pos, Vel>([&](Entity e, Pos& p, Vel& v) {
            EXPECT_EQ(p.V, e * 10) << "position of " << e;
            EXPECT_EQ(v.V, e * 10 + 1) << "velocity of " << e;
            seen.push_back(e);
        });
        return seen;
    }
};
} // namespace

// Each reads pools straight through where they hold the listed entities at
// the listed indexes; every history that moves a pool's or the filter's
// order after a walk must still hand each visit its own components.
TEST(EcsFilter, EachFindsTheOwnComponentsAfterOrdersDiverge) {
    const std::pair<const char*, void (*)(PairWorld&)> changes[] = {
        {"nothing", [](PairWorld&) {}},
        {"a position removed and given back",
         [](PairWorld& w) {
             w.pos.Del(2);
             w.Give(2);
         }},
        {"a velocity removed and given back",
         [](PairWorld& w) {
             w.vel.Del(0);
             w.Give(0);
         }},
        {"an entity outside the filter loses its position",
         [](PairWorld& w) {
             Entity lone = w.world.NewEntity();
             w.pos.Add(lone).V = lone * 10;
             w.Give(w.world.NewEntity());
             w.pos.Del(lone); // the last position moves into its slot
         }},
        {"an entity deleted and its id recycled",
         [](PairWorld& w) {
             w.world.DelEntity(1);
             w.Give(w.world.NewEntity());
         }},
        {"a new entity whose velocity comes first",
         [](PairWorld& w) {
             Entity e = w.world.NewEntity();
             w.vel.Add(e).V = e * 10 + 1;
             w.Give(w.world.NewEntity());
             w.pos.Add(e).V = e * 10;
         }},
        {"positions cleared and given back",
         [](PairWorld& w) {
             w.pos.Clear();
             for (int e = 4; e >= 0; --e) w.Give(e);
         }},
    };
    for (const bool walking : {false, true})
        for (const auto& [name, change] : changes) {
            SCOPED_TRACE(std::string(name) + (walking ? ", during a walk of the filter" : ""));
            PairWorld w;
            for (int i = 0; i < 5; ++i) w.Give(w.world.NewEntity());
            EXPECT_EQ(w.EachWalk(), Walk(w.both)); // a first walk aligns
            for (int round = 0; round < 2; ++round) {
                if (walking)
                    for (Entity e : w.both) {
                        if (e == w.both.GetEntities().front()) change(w);
                    }
                else
                    change(w);
                EXPECT_EQ(w.EachWalk(), Walk(w.both));
            }
        }
}
