/*
 * Runs the spawn and destroy systems in a small game world and checks which entity ends up linked
 * to which scene object. The tests write components straight into the world's pools, advance by
 * whole frames, then read the pools and object handles back. The frame in which a component or
 * entity disappears is part of what they assert. Systems are grouped before the first frame, and a
 * test groups just the ones it exercises.
 */
#include "GameFixture.h"
#include "host/log/Log.h"

#include <gtest/gtest.h>

using namespace Kestrine;
using Host::Ecs::Entity;
using Kestrine::Testing::Game;

namespace {
// Names the carrier entity in request.Entity even when reuseSelf is false, so the flag alone
// decides whether the object is bound to it. Without reuse the returned id may be dead after the
// next frame, so callers must check before they use it.
Entity Request(Game& game, Host::SceneObject& prefab, bool pooling, bool reuseSelf) {
    Entity r = game.world->NewEntity();
    auto& request = game.world->GetPool<SpawnPrefabComp>().Add(r);
    request.Prefab = prefab.Handle();
    request.Position = Host::Vector3(4, 0, 2);
    request.UsePooling = pooling;
    request.ReuseEntity = reuseSelf;
    request.Entity = r;
    return r;
}
// Does no check of its own: the entity must already hold a GameObjectComp.
GameObjectComp& Link(Game& game, Entity e) { return game.world->GetPool<GameObjectComp>().Get(e); }
} // namespace

TEST(Spawn, BindsACopyToANewOrTheNamedEntity) {
    struct Case {
        const char* name;
        bool pooling;
        bool reuse;
    };
    for (Case tc : {Case{"new entity", false, false}, Case{"named entity, pooled", true, true}}) {
        SCOPED_TRACE(tc.name);
        Game game;
        game.Group<SpawnSystem>();
        Host::SceneObject& prefab = game.Template("Npc", 30);
        Entity r = Request(game, prefab, tc.pooling, tc.reuse);
        game.Frame();
        auto& links = game.world->GetPool<GameObjectComp>();
        // Has to be an ASSERT, because the next line reads entry 0 and needs it to exist.
        ASSERT_EQ(links.GetCount(), 1);
        Entity bound = links.GetEntities()[0];
        // Comparing with tc.reuse covers both directions: the same id when reuse is asked for, a
        // different one when it is not.
        EXPECT_EQ(bound == r, tc.reuse);
        EXPECT_FALSE(game.Has<SpawnPrefabComp>(r));
        if (!tc.reuse) {
            EXPECT_FALSE(game.world->IsEntityAlive(r)); // the request held nothing else
        }
        Host::SceneObject* copy = Link(game, bound).GameObject.Get();
        ASSERT_NE(copy, nullptr);
        EXPECT_TRUE(copy->ActiveSelf());
        EXPECT_EQ(copy->Parent(), &game.factory->Object());
        EXPECT_EQ(copy->GetTransform().Position(), Host::Vector3(4, 0, 2));
        EXPECT_EQ(Link(game, bound).UsePooling, tc.pooling);
        // The 30 was given to the template, so finding it on the bound entity shows that the
        // copy's link values reached the world.
        EXPECT_EQ(game.world->GetPool<HealthComp>().Get(bound).health, 30);
        EXPECT_TRUE(prefab.ActiveSelf()); // the template is as it was
    }
}

TEST(Spawn, ReusedEntityThatAlreadyHasAnObject) {
    Game game;
    game.Group<SpawnSystem>();
    Host::SceneObject& prefab = game.Template("Npc", 30);
    Host::SceneObject& old = game.scene.CreateObject("Old");
    Entity r = Request(game, prefab, false, true);
    auto& link = game.world->GetPool<GameObjectComp>().Add(r);
    // Both handles refer to the old object, so the entity starts out fully linked before its
    // request is served.
    link.GameObject = link.Transform = old.Handle();

    Host::LogCapture log;
    game.Frame();
    // The entity keeps its live object; the new copy is given back, not orphaned.
    EXPECT_EQ(Link(game, r).GameObject.Get(), &old);
    EXPECT_TRUE(log.Contains("released"));
    // "Old" was created directly in the scene, so a count of zero speaks for the spawned copy
    // alone.
    EXPECT_EQ(game.factory->Object().ChildCount(), 0);

    // When the entity's object is gone, the new copy takes its place.
    game.scene.Destroy(old);
    game.Frame();
    // The component can be added a second time because the first request was consumed. The Request
    // helper is no use here, since it would make a new entity.
    auto& request = game.world->GetPool<SpawnPrefabComp>().Add(r);
    request.Prefab = prefab.Handle();
    request.ReuseEntity = true;
    request.Entity = r;
    game.Frame();
    ASSERT_NE(Link(game, r).GameObject.Get(), nullptr);
    EXPECT_EQ(Link(game, r).GameObject->Parent(), &game.factory->Object());
}

TEST(Spawn, SleepingRequestWaitsUntilTheSleepHasRunOut) {
    Game game;
    game.Group<SpawnSystem, SleepSystem>();
    Host::SceneObject& prefab = game.Template("Npc", 1);
    Entity r = Request(game, prefab, false, true);
    // 4 x 0.25 uses up exactly 1.0, so the sleep ends within frame four. The request is still
    // there after that frame and is served in frame five.
    game.world->GetPool<SleepComp>().Add(r).Time = 1.0f; // four frames of 0.25
    game.Frame(4);
    EXPECT_TRUE(game.Has<SpawnPrefabComp>(r));
    EXPECT_FALSE(game.Has<SleepComp>(r));
    game.Frame();
    EXPECT_FALSE(game.Has<SpawnPrefabComp>(r));
    EXPECT_TRUE(game.Has<GameObjectComp>(r));
}

TEST(Spawn, DestroyTimingInFrames) {
    struct Case {
        const char* name;
        bool lifetime; // LifetimeComp of 0.5 instead of a DestroyComp
        bool delayed;
        int framesToEnd;
    };
    // At 0.25 a frame, 0.5 lasts two frames. The lifetime case gets no extra frame: expiry and the
    // deletion that follows must both fit into frame two.
    const Case cases[] = {
        {"immediate", false, false, 1},
        {"delayed 0.5", false, true, 2},
        {"lifetime 0.5", true, false, 2},
    };
    for (const Case& tc : cases) {
        SCOPED_TRACE(tc.name);
        Game game;
        game.Group<LifetimeSystem, DestroySystem>();
        Entity e = game.world->NewEntity();
        // SleepSystem is not in this group, so nothing counts this time down.
        game.world->GetPool<SleepComp>().Add(e).Time = 100; // a plain data entity
        if (tc.lifetime) {
            game.world->GetPool<LifetimeComp>().Add(e).lifetime = 0.5f;
        } else {
            auto& d = game.world->GetPool<DestroyComp>().Add(e);
            d.Delayed = tc.delayed;
            // Set in the immediate case too, which shows that Time has no effect while Delayed is
            // false.
            d.Time = 0.5f;
        }
        // The immediate case passes 0 here, so the next check sees the entity before its single
        // frame.
        game.Frame(tc.framesToEnd - 1);
        EXPECT_TRUE(game.world->IsEntityAlive(e));
        game.Frame();
        EXPECT_FALSE(game.world->IsEntityAlive(e));
    }
}

TEST(Spawn, DestroyReturnsPooledObjectsAndDestroysOthers) {
    Game game;
    game.Group<SpawnSystem, DestroySystem>();
    Host::SceneObject& prefab = game.Template("Npc", 30);
    auto& links = game.world->GetPool<GameObjectComp>();

    Entity pooled = Request(game, prefab, true, true);
    Entity plain = Request(game, prefab, false, true);
    game.Frame();
    Host::ObjectHandle pooledObject = Link(game, pooled).GameObject;
    Host::ObjectHandle plainObject = Link(game, plain).GameObject;
    // Makes the last check meaningful: a 30 found later must have been written anew, not left
    // over.
    game.world->GetPool<HealthComp>().Get(pooled).health = 1; // worn down in play
    // Packed while the entity is alive, so that Unpack can later tell it from another entity, even
    // one with the same id.
    const auto pooledPacked = game.world->PackEntity(pooled);

    game.world->GetPool<DestroyComp>().Add(pooled);
    game.world->GetPool<DestroyComp>().Add(plain);
    game.Frame();
    EXPECT_EQ(links.GetCount(), 0);
    // Must hold before the handle is dereferenced on the next line.
    ASSERT_TRUE(pooledObject.IsAlive());
    EXPECT_FALSE(pooledObject->ActiveSelf()); // back in its pool
    EXPECT_FALSE(plainObject.IsAlive());

    Entity again = Request(game, prefab, true, true);
    game.Frame();
    EXPECT_EQ(Link(game, again).GameObject, pooledObject); // the same object
    Entity out = 0;
    EXPECT_FALSE(game.world->Unpack(pooledPacked, out));                // on a new entity
    EXPECT_EQ(game.world->GetPool<HealthComp>().Get(again).health, 30); // fresh link values
}

TEST(Spawn, DestroyOnDeleteEndsTheHolderWhenTheOtherIdWasReused) {
    Game game;
    game.Group<DestroyOnDeleteSystem, DestroySystem>();
    Entity watched = game.world->NewEntity();
    game.world->GetPool<SleepComp>().Add(watched);
    Entity holder = game.world->NewEntity();
    // Stores the packed form, not the bare id, which is what lets the system notice that the id
    // has changed hands.
    game.world->GetPool<DestroyOnDeleteComp>().Add(holder).Entity = game.world->PackEntity(watched);
    game.Frame();
    EXPECT_TRUE(game.world->IsEntityAlive(holder));
    game.world->DelEntity(watched);
    Entity reused = game.world->NewEntity();
    game.world->GetPool<SleepComp>().Add(reused);
    // The test means nothing unless the id really is reused. With equal ids, a check on the id
    // alone would find the watched entity still alive and keep the holder.
    ASSERT_EQ(reused, watched);
    game.Frame();
    EXPECT_FALSE(game.world->IsEntityAlive(holder));
}
