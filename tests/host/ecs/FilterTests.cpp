#include "host/ecs/World.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <string>
#include <type_traits>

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
    // Made after the entities, the filter keeps its own list; made before,
    // it lists the pool's entities until the walk's changes part them.
    for (const bool madeFirst : {false, true})
        for (const auto& [formName, walk] : kWalkForms)
            for (const auto& tc : cases) {
                SCOPED_TRACE(std::string(formName) + ": " + tc.name + (madeFirst ? ", filter made first" : ""));
                Fixture f;
                Filter* made = madeFirst ? &f.world.GetFilter<Inc<A>, Exc<B>>() : nullptr;
                for (int i = 0; i < 4; ++i) f.a.Get(f.Make()).V = i * 10;
                Filter& filter = made ? *made : f.world.GetFilter<Inc<A>, Exc<B>>();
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

namespace {
// A world under random churn beside a model of the documented order: an
// entity that starts to match is appended, one that stops is swapped with the
// last; a walked filter settles its changes when the walk ends. Filters made
// before their pools fill list a pool's own entities while they can.
struct Second {
    int V = 0;
};
struct Third {
    int V = 0;
};
struct ChurnWorld {
    World world;
    Pool<A>& a = world.GetPool<A>();
    Pool<Second>& b = world.GetPool<Second>();
    Pool<Third>& c = world.GetPool<Third>();
    std::vector<Filter*> filters{&world.GetFilter<Inc<A>>(), &world.GetFilter<Inc<A, Second>>(),
                                 &world.GetFilter<Inc<A>, Exc<Second>>(), &world.GetFilter<Inc<Second>, Exc<A>>(),
                                 &world.GetFilter<Inc<Third, A>>()};
    std::vector<std::vector<Entity>> model = std::vector<std::vector<Entity>>(filters.size());
    // The pools each filter includes and excludes, as masks of kA, kB, kC.
    static constexpr unsigned kA = 1, kB = 2, kC = 4;
    static constexpr unsigned kIncluded[] = {kA, kA | kB, kA, kB, kC | kA};
    static constexpr unsigned kExcluded[] = {0, 0, kB, kA, 0};
    Filter* walked = nullptr; // the model defers this one's changes
    size_t walkedIndex = 0;
    std::vector<Entity> touched; // entities changed during the walk in a way that concerns it, in order
    std::mt19937 random{7};

    bool Matches(size_t f, Entity e) const {
        if (!world.IsEntityAlive(e)) return false;
        switch (f) {
        case 0:
            return a.Has(e);
        case 1:
            return a.Has(e) && b.Has(e);
        case 2:
            return a.Has(e) && !b.Has(e);
        case 3:
            return b.Has(e) && !a.Has(e);
        default:
            return c.Has(e) && a.Has(e);
        }
    }
    void Sync(size_t f, Entity e) {
        auto& list = model[f];
        auto at = std::find(list.begin(), list.end(), e);
        const bool listed = at != list.end();
        if (Matches(f, e) && !listed) list.push_back(e);
        if (!Matches(f, e) && listed) {
            *at = list.back();
            list.pop_back();
        }
    }
    unsigned Owned(Entity e) const { return (a.Has(e) ? kA : 0) | (b.Has(e) ? kB : 0) | (c.Has(e) ? kC : 0); }
    // After a change to one entity that took the pools `removed` and gave
    // `added`. A change concerns a filter when it could stop the entity
    // matching (an included component removed, an excluded one added) or
    // leaves it matching.
    void Changed(Entity e, unsigned removed, unsigned added) {
        for (size_t f = 0; f < filters.size(); ++f)
            if (filters[f] != walked) Sync(f, e);
        if (walked && ((removed & kIncluded[walkedIndex]) != 0 || (added & kExcluded[walkedIndex]) != 0 ||
                       Matches(walkedIndex, e)))
            touched.push_back(e);
    }
    // Each type's value for an entity, which walks check they are handed.
    template <class T>
    static int Value(Entity e) {
        return e * 10 + (std::is_same_v<T, A> ? 0 : std::is_same_v<T, Second> ? 1 : 2);
    }
    void CheckEach(size_t f, const std::function<void(Entity)>& visit) {
        const auto check = [&](Entity e, A& first, auto& other) {
            EXPECT_EQ(first.V, Value<A>(e));
            EXPECT_EQ(other.V, Value<std::decay_t<decltype(other)>>(e));
            visit(e);
        };
        if (f == 1) filters[f]->Each<A, Second>(check);
        if (f == 4) filters[f]->Each<A, Third>(check);
    }
    Entity Any() { return static_cast<Entity>(random() % static_cast<unsigned>(world.GetEntitiesRange())); }
    template <class T>
    void Toggle(Pool<T>& pool, unsigned mask, Entity e) {
        if (!world.IsEntityAlive(e)) return;
        const bool had = pool.Has(e);
        if (had)
            pool.Del(e);
        else
            pool.Add(e).V = Value<T>(e);
        Changed(e, had ? mask : 0, had ? 0 : mask);
    }
    template <class T>
    void Clear(Pool<T>& pool, unsigned mask) {
        const std::vector<Entity> owners = pool.GetEntities();
        pool.Clear();
        for (auto it = owners.rbegin(); it != owners.rend(); ++it) Changed(*it, mask, 0);
    }
    void Step() {
        switch (random() % 9) {
        case 0: {
            const Entity e = world.NewEntity();
            a.Add(e).V = e * 10;
            Changed(e, 0, kA);
            break;
        }
        case 1:
            Toggle(a, kA, Any());
            break;
        case 2:
            Toggle(b, kB, Any());
            break;
        case 3:
            Toggle(c, kC, Any());
            break;
        case 4: {
            const Entity e = Any();
            if (!world.IsEntityAlive(e)) break;
            const unsigned owned = Owned(e);
            world.DelEntity(e);
            Changed(e, owned, 0);
            break;
        }
        case 5:
            Clear(a, kA);
            break;
        case 6:
            Clear(b, kB);
            break;
        default: {
            const Entity e = world.NewEntity();
            b.Add(e).V = Value<Second>(e);
            Changed(e, 0, kB);
        }
        }
    }
    // A walk of filter f with a few random changes at its first visit.
    void Walk(size_t f) {
        const std::vector<Entity> before = filters[f]->GetEntities();
        std::vector<int32_t> gens;
        gens.reserve(before.size());
        for (Entity e : before) gens.push_back(world.GetEntityGen(e));
        walked = filters[f];
        walkedIndex = f;
        std::vector<Entity> visited;
        const auto visit = [&](Entity e) {
            visited.push_back(e);
            if (visited.size() == 1)
                for (unsigned n = 1 + random() % 3; n > 0; --n) Step();
        };
        if (f == 1 || f == 4)
            CheckEach(f, visit);
        else
            for (Entity e : *filters[f]) visit(e);
        walked = nullptr;
        for (Entity e : touched) Sync(f, e);
        touched.clear();
        // The first visit, then those listed at the start that are the same entity and still match.
        std::vector<Entity> expected;
        for (size_t i = 0; i < before.size(); ++i)
            if (i == 0 || (Matches(f, before[i]) && world.GetEntityGen(before[i]) == gens[i]))
                expected.push_back(before[i]);
        EXPECT_EQ(visited, expected);
    }
};
} // namespace

// Reading a filter settles what it has not checked yet, so the filters are
// read now every step and now after runs of unread changes.
TEST(EcsFilter, OrderHoldsThroughRandomChurnClearsAndWalks) {
    for (const unsigned readEvery : {1u, 3u, 9u}) {
        SCOPED_TRACE("read about every " + std::to_string(readEvery) + " steps");
        ChurnWorld w;
        for (int step = 0; step < 3000; ++step) {
            if (step % 7 == 6)
                w.Walk(static_cast<size_t>(step / 7) % w.filters.size());
            else
                w.Step();
            for (size_t f = 0; f < w.filters.size(); ++f) {
                if (w.random() % readEvery == 0) {
                    ASSERT_EQ(w.filters[f]->GetEntities(), w.model[f]) << "filter " << f << " after step " << step;
                }
            }
            for (size_t f : {1u, 4u})
                if (w.random() % readEvery == 0) w.CheckEach(f, [](Entity) {});
        }
        for (size_t f = 0; f < w.filters.size(); ++f) EXPECT_EQ(w.filters[f]->GetEntities(), w.model[f]);
    }
}

TEST(EcsFilter, AOneFrameComponentsFilterFollowsItsPoolThroughClearsAndGrowth) {
    Fixture f;
    Filter& filter = f.world.GetFilter<Inc<A>>();
    std::vector<Entity> people;
    for (int i = 0; i < 50; ++i) people.push_back(f.world.NewEntity()), f.b.Add(people.back());
    std::mt19937 random(3);
    for (int frame = 0; frame < 3; ++frame) {
        SCOPED_TRACE(frame);
        std::shuffle(people.begin(), people.end(), random);
        for (Entity e : people) f.a.Add(e).V = e * 10;
        EXPECT_EQ(filter.GetEntities(), f.a.GetEntities());
        // Thousands added during a walk move the pool's storage; the walk goes on from the list it began on.
        const std::vector<Entity> before = filter.GetEntities();
        const Entity removed = before[2];
        std::vector<Entity> added, visited;
        for (Entity e : filter) {
            if (visited.empty()) {
                for (int i = 0; i < 10000; ++i) {
                    added.push_back(f.world.NewEntity());
                    f.a.Add(added.back()).V = added.back() * 10;
                }
                f.a.Del(removed);
            }
            visited.push_back(e);
            EXPECT_EQ(f.a.Get(e).V, e * 10);
        }
        std::vector<Entity> expected = before;
        expected.erase(expected.begin() + 2);
        EXPECT_EQ(visited, expected);
        // Settled in order: the new ones appended, then the removed one swapped with the last.
        expected = before;
        expected.insert(expected.end(), added.begin(), added.end());
        expected[2] = expected.back();
        expected.pop_back();
        EXPECT_EQ(filter.GetEntities(), expected);
        f.a.Clear();
        EXPECT_EQ(filter.GetEntitiesCount(), 0);
        for (Entity e : added) EXPECT_FALSE(f.world.IsEntityAlive(e)); // A was all they had
    }
}

// A filter that lists a pool's entities checks the ones the pool gains when
// it is next read, or before a pool it depends on changes: whatever happens
// in between, it lists what checking each at once would have listed.
TEST(EcsFilter, EntitiesAPoolGainsAreCheckedAsOfWhenTheyCame) {
    // Entities 0..3 get A (the first one starts the filter on A's list), 4
    // gets A without the B the filter needs, then 5 and 6 get A.
    const std::pair<const char*, void (*)(Fixture&)> between[] = {
        {"nothing", [](Fixture&) {}},
        {"the one without B is given B", [](Fixture& f) { f.b.Add(4); }},
        {"an excluded C given to a listed one", [](Fixture& f) { f.c.Add(1); }},
        {"B taken from a listed one", [](Fixture& f) { f.b.Del(5); }},
        {"A taken from a listed one", [](Fixture& f) { f.a.Del(1); }},
        {"A taken from the one without B", [](Fixture& f) { f.a.Del(4); }},
        {"the one without B deleted", [](Fixture& f) { f.world.DelEntity(4); }},
        {"a listed one deleted", [](Fixture& f) { f.world.DelEntity(0); }},
        {"B cleared", [](Fixture& f) { f.b.Clear(); }},
        {"C cleared", [](Fixture& f) { f.c.Clear(); }},
        {"A cleared", [](Fixture& f) { f.a.Clear(); }},
    };
    const std::vector<std::vector<Entity>> expected = {
        {0, 1, 2, 3, 5, 6},
        {0, 1, 2, 3, 5, 6, 4},
        {0, 6, 2, 3, 5},
        {0, 1, 2, 3, 6},
        {0, 6, 2, 3, 5},
        {0, 1, 2, 3, 5, 6},
        {0, 1, 2, 3, 5, 6},
        {6, 1, 2, 3, 5},
        {},
        {0, 1, 2, 3, 5, 6},
        {},
    };
    for (size_t i = 0; i < std::size(between); ++i)
        for (const bool byEach : {false, true}) {
            SCOPED_TRACE(std::string(between[i].first) + (byEach ? ", read by Each" : ""));
            Fixture f;
            Filter& filter = f.world.GetFilter<Inc<A, B>, Exc<C>>();
            for (int e = 0; e < 7; ++e) {
                f.world.NewEntity();
                if (e != 4) f.b.Add(e);
            }
            for (Entity e : {0, 1, 2, 3, 4, 5, 6}) f.a.Add(e).V = e * 10;
            between[i].second(f);
            std::vector<Entity> read;
            if (byEach)
                filter.Each<A>([&](Entity e, A& a) {
                    EXPECT_EQ(a.V, e * 10);
                    read.push_back(e);
                });
            else
                read = filter.GetEntities();
            EXPECT_EQ(read, expected[i]);
            EXPECT_EQ(Walk(filter), expected[i]);
        }
}
