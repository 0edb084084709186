/*
 * Checks the life of pooled objects: taken from a template's pool, handed back switched off, and
 * taken again. The instance id of the template's behaviour is the key under which copies are filed
 * and counted. Pool reuses a waiting copy or makes a new one, and Push files a copy after use.
 * Later tests cover returning whole trees, particles that return by themselves and a spawner built
 * on the same calls.
 */
#include "GameFixture.h"

#include <gtest/gtest.h>

using namespace Kestrine;
using Kestrine::Testing::Game;

// A copy handed back is switched off, and the next take returns that same object, active and at
// the requested place.
TEST(Pooling, SameObjectComesBackDeactivatedInBetween) {
    Game game;
    Host::SceneObject& prefab = game.Template("Car", 10);
    auto& key = *prefab.GetBehaviour<MonoEntity>();

    MonoEntity* first = PoolingSystem::Pool(key);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->GetPoolId(), key.InstanceId());
    EXPECT_TRUE(first->Object().ActiveSelf());

    PoolingSystem::Push(*first);
    // Filing it twice would let two later callers receive the same object.
    PoolingSystem::Push(*first); // filed once
    EXPECT_FALSE(first->Object().ActiveSelf());
    EXPECT_EQ(PoolingSystem::Count(key.InstanceId()), 1);

    MonoEntity* again = PoolingSystem::Pool(key, Host::Vector3(1, 2, 3), Host::IdentityQuaternion());
    EXPECT_EQ(again, first);
    EXPECT_TRUE(again->Object().ActiveSelf());
    EXPECT_EQ(again->Object().GetTransform().Position(), Host::Vector3(1, 2, 3));

    MonoEntity* fresh = PoolingSystem::Pool(key); // empty again: a new copy
    EXPECT_NE(fresh, first);
    // An id alone gives nothing to copy from, so with both copies out the result is null.
    EXPECT_EQ(PoolingSystem::Pool<MonoEntity>(key.InstanceId()), nullptr); // reuse-only form
}

// A copy destroyed while it waits must not be handed out again; the next take makes a new one
// instead.
TEST(Pooling, DestroyedPooledObjectIsSkipped) {
    Game game;
    Host::SceneObject& prefab = game.Template("Debris", 1);
    auto& key = *prefab.GetBehaviour<MonoEntity>();
    MonoEntity* first = PoolingSystem::Pool(key);
    PoolingSystem::Push(*first);
    game.scene.Destroy(first->Object());
    game.Frame();
    MonoEntity* next = PoolingSystem::Pool(key);
    ASSERT_NE(next, nullptr);
    EXPECT_TRUE(next->Object().ActiveSelf());

    // Preload fills up to a total and does not add to it, so 3 gives three waiting copies and a
    // later 2 changes nothing.
    PoolingSystem::Preload(key, 3);
    EXPECT_EQ(PoolingSystem::Count(key.InstanceId()), 3);
    PoolingSystem::Preload(key, 2); // already enough
    EXPECT_EQ(PoolingSystem::Count(key.InstanceId()), 3);
    PoolingSystem::Unload(key);
    EXPECT_EQ(PoolingSystem::Count(key.InstanceId()), 0);
}

#include "core/pooling/PoolableObjectSpawner.h"
#include "core/pooling/PoolableParticles.h"
#include "host/time/Time.h"

// The pieces are nested: near hangs under the corpse and hidden under near. Both must be found
// even though near loses its place in the tree when it is returned.
TEST(Pooling, PushAllChildsAndRootsReturnPoolablesToTheTopOfTheScene) {
    Game game;
    Host::SceneObject& prefab = game.scene.CreateTemplate("Debris");
    auto& key = prefab.AddBehaviour<PoolableBehaviour>();
    Host::SceneObject& corpse = game.scene.CreateObject("Corpse");
    auto& self = corpse.AddBehaviour<PoolableBehaviour>();
    PoolableBehaviour* near = PoolingSystem::Pool(key, &corpse, true);
    PoolableBehaviour* hidden = PoolingSystem::Pool(key, &near->Object(), true);
    hidden->Object().SetActive(false); // inactive ones go too

    PoolingSystem::PushAllChilds(self, true);
    EXPECT_TRUE(corpse.ActiveSelf()); // itself skipped
    for (PoolableBehaviour* piece : {near, hidden}) {
        EXPECT_FALSE(piece->Object().ActiveSelf());
        EXPECT_EQ(piece->Object().Parent(), nullptr);
    }
    EXPECT_EQ(PoolingSystem::Count(key.InstanceId()), 2);

    Host::SceneObject& plain = game.scene.CreateObject("Plain");
    // Takes the root objects that carry a poolable behaviour, so the corpse goes and the plain
    // object stays active.
    PoolingSystem::PushAllRoots(game.scene);
    EXPECT_FALSE(corpse.ActiveSelf());
    EXPECT_TRUE(plain.ActiveSelf());
    // An object that was not taken from a pool has pool id 0 and is filed under that.
    EXPECT_EQ(PoolingSystem::Count(0), 1); // the corpse never came from a pool
}

// Frames last 0.25 s and the particles are checked every 0.5 s, so every second frame has a check.
// Time scale 0 shows that game time plays no part.
TEST(Pooling, ParticlesGoBackOnRealTimeChecksOrAStopReport) {
    Game game;
    game.engine.GetTime().SetTimeScale(0); // the checks run on real time
    Host::SceneObject& prefab = game.scene.CreateTemplate("Spark");
    prefab.AddBehaviour<Host::ParticleSystem>();
    auto& key = prefab.AddBehaviour<PoolableParticles>();

    PoolableParticles* spark = PoolingSystem::Pool(key);
    ASSERT_NE(spark->ParticleSystem(), nullptr);
    // Four frames are 1 s, enough for two checks that find the system still emitting.
    game.Frame(4);
    EXPECT_TRUE(spark->Object().ActiveSelf()); // still emitting
    spark->ParticleSystem()->Stop(true, true);
    // Only 0.25 s have passed since the last check, so the stop has not been noticed yet.
    game.Frame(1);
    EXPECT_TRUE(spark->Object().ActiveSelf());
    game.Frame(1); // the next check, 0.5 s of frames of 0.25
    EXPECT_FALSE(spark->Object().ActiveSelf());
    EXPECT_EQ(PoolingSystem::Count(key.InstanceId()), 1);

    ASSERT_EQ(PoolingSystem::Pool(key), spark);
    game.Frame(4);
    EXPECT_TRUE(spark->Object().ActiveSelf()); // plays again, checks anew
    // The stop message returns the object immediately, without waiting for the next check.
    spark->Object().SendMessage("OnParticleSystemStopped");
    EXPECT_FALSE(spark->Object().ActiveSelf());
}

// The spawner gives the copy its own position and leaves it without a parent. The scale is the
// spawner's 2 when affectScale is set and 1 otherwise.
TEST(Pooling, SpawnerTakesACopyAtItsPlaceWithItsScaleOrOne) {
    Game game;
    Host::SceneObject& prefab = game.scene.CreateTemplate("Splash");
    // Scale 5 matches neither expected result, so a copy that kept the template's scale would fail
    // both rounds.
    prefab.GetTransform().SetLocalScale(Host::Vector3(5.0f));
    auto& key = prefab.AddBehaviour<PoolableBehaviour>();
    Host::SceneObject& place = game.scene.CreateObject("Fountain");
    place.GetTransform().SetPosition(Host::Vector3(1, 2, 3));
    place.GetTransform().SetLocalScale(Host::Vector3(2.0f));
    auto& spawner = place.AddBehaviour<PoolableObjectSpawner>();
    spawner.prefab = HandleOf(key);
    for (bool affectScale : {true, false}) {
        spawner.affectScale = affectScale;
        PoolableBehaviour* copy = spawner.Spawn();
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(copy->GetTransform().Position(), Host::Vector3(1, 2, 3));
        EXPECT_EQ(copy->GetTransform().LocalScale(), Host::Vector3(affectScale ? 2.0f : 1.0f));
        EXPECT_EQ(copy->Object().Parent(), nullptr);
    }
    // With no template set, Spawn returns null, so callers have to check the result.
    spawner.prefab = {};
    EXPECT_EQ(spawner.Spawn(), nullptr);
}
