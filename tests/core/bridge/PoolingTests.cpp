#include "GameFixture.h"

#include <gtest/gtest.h>

using namespace Kestrine;
using Kestrine::Testing::Game;

TEST(Pooling, SameObjectComesBackDeactivatedInBetween) {
    Game game;
    Host::SceneObject& prefab = game.Template("Car", 10);
    auto& key = *prefab.GetBehaviour<MonoEntity>();

    MonoEntity* first = PoolingSystem::Pool(key);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->GetPoolId(), key.InstanceId());
    EXPECT_TRUE(first->Object().ActiveSelf());

    PoolingSystem::Push(*first);
    PoolingSystem::Push(*first); // filed once
    EXPECT_FALSE(first->Object().ActiveSelf());
    EXPECT_EQ(PoolingSystem::Count(key.InstanceId()), 1);

    MonoEntity* again = PoolingSystem::Pool(key, Host::Vector3(1, 2, 3), Host::IdentityQuaternion());
    EXPECT_EQ(again, first);
    EXPECT_TRUE(again->Object().ActiveSelf());
    EXPECT_EQ(again->Object().GetTransform().Position(), Host::Vector3(1, 2, 3));

    MonoEntity* fresh = PoolingSystem::Pool(key); // empty again: a new copy
    EXPECT_NE(fresh, first);
    EXPECT_EQ(PoolingSystem::Pool<MonoEntity>(key.InstanceId()), nullptr); // reuse-only form
}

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

    PoolingSystem::Preload(key, 3);
    EXPECT_EQ(PoolingSystem::Count(key.InstanceId()), 3);
    PoolingSystem::Preload(key, 2); // already enough
    EXPECT_EQ(PoolingSystem::Count(key.InstanceId()), 3);
    PoolingSystem::Unload(key);
    EXPECT_EQ(PoolingSystem::Count(key.InstanceId()), 0);
}
