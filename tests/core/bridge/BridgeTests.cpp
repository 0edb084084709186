/*
 * Checks how scene objects and ECS entities are tied together, and how long each side of the tie
 * lasts. A MonoEntity makes or receives an entity, its links copy their values into the world's
 * pools, and destroying the object deletes the entity. Entity ids are reused, so the tests compare
 * generations and put strangers on freed ids to show that an object touches just its own entity.
 * Further tests cover the link catalogue and messages sent to scene targets.
 */
#include "GameFixture.h"
#include "core/RegisterCore.h"
#include "core/bridge/GizmoMonoLink.h"
#include "core/bridge/LinkCatalogue.h"
#include "core/bridge/SingleComponentMonoEntity.h"
#include "host/content/BehaviourRegistry.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace Kestrine;
using Kestrine::Testing::Game;

namespace {
struct PauseTag {
    int Value = 0;
};
// Carries its component's value itself and needs no separate link.
class PauseEntity : public SingleComponentMonoEntity<PauseTag> {};

// Builds the object inactive so that the delay and the id are set before the behaviour first runs,
// then activates it.
Host::SceneObject& Placed(Game& game, int delay) {
    Host::SceneObject& object = game.scene.CreateObject("Lamp", nullptr, false);
    auto& mono = object.AddBehaviour<MonoEntity>();
    mono.autoMake = true;
    mono._autoMakeDelay = delay;
    object.AddBehaviour<ReferenceIdLink>().value.Id = "lamp-1";
    object.SetActive(true);
    return object;
}
} // namespace

// Frames without a world do not count towards the delay. With a delay of 2, the world is found in
// one frame and the entity appears two frames after that.
TEST(EntityBridge, AutoMakeWaitsForTheWorldThenTheDelay) {
    Game game;
    Host::SceneObject& object = Placed(game, 2);
    auto& mono = *object.GetBehaviour<MonoEntity>();
    game.Frame(3);
    EXPECT_FALSE(mono.Made()); // no world yet
    game.RegisterWorld();
    game.Frame(); // the world is found in this frame
    EXPECT_FALSE(mono.Made());
    game.Frame();
    EXPECT_FALSE(mono.Made());
    game.Frame(); // two frames later
    ASSERT_TRUE(mono.Alive());
    const auto e = mono.Entity();
    EXPECT_EQ(game.world->GetPool<ReferenceIdComp>().Get(e).Id, "lamp-1");
    EXPECT_EQ(game.world->GetPool<GameObjectComp>().Get(e).GameObject.Get(), &object);
    EXPECT_EQ(game.world->GetPool<GameObjectComp>().Get(e).MonoEntity.Get(), &mono);
}

// Disabling alone leaves the entity alive. Once it has been deleted, enabling makes a new one at
// once, without a frame and without the delay.
TEST(EntityBridge, ReenablingAfterLosingTheEntityMakesANewOneAndDestroyingDeletesIt) {
    Game game;
    game.RegisterWorld();
    Host::SceneObject& object = Placed(game, 1);
    auto& mono = *object.GetBehaviour<MonoEntity>();
    game.Frame(2);
    ASSERT_TRUE(mono.Alive());
    const auto first = mono.PackedEntity();

    object.SetActive(false);
    EXPECT_TRUE(mono.Alive()); // disabling keeps the entity
    EXPECT_TRUE(mono.DeleteEntity());
    object.SetActive(true);
    ASSERT_TRUE(mono.Alive());
    // The generation is compared because the new entity may well get the old id back.
    EXPECT_NE(mono.PackedEntity().Gen, first.Gen);
    // The links are applied again, so the new entity carries the same reference id.
    EXPECT_EQ(game.world->GetPool<ReferenceIdComp>().Get(mono.Entity()).Id, "lamp-1");

    const auto e = mono.Entity();
    game.scene.Destroy(object);
    // The entity is checked after a frame, which lets the destruction of the object take effect.
    game.Frame();
    EXPECT_FALSE(game.world->IsEntityAlive(e));
}

// The entity is deleted behind the object's back and its id goes to another. The object must
// report its own as dead, refuse to delete, and leave the stranger alive when it is destroyed.
TEST(EntityBridge, ARecycledIdIsNeverTakenForTheObjectsEntity) {
    Game game;
    game.RegisterWorld();
    Host::SceneObject& object = Placed(game, 1);
    auto& mono = *object.GetBehaviour<MonoEntity>();
    game.Frame(2);
    const auto e = mono.Entity();
    game.world->DelEntity(e); // someone else ended it
    const auto stranger = game.world->NewEntity();
    game.world->GetPool<PauseTag>().Add(stranger);
    // The rest proves nothing unless the id really was reused, so the test stops here if it was
    // not.
    ASSERT_EQ(stranger, e);
    EXPECT_FALSE(mono.Alive());
    EXPECT_FALSE(MonoEntityExtensions::IsValid(&mono));
    EXPECT_FALSE(mono.DeleteEntity());
    game.scene.Destroy(object);
    game.Frame();
    EXPECT_TRUE(game.world->IsEntityAlive(stranger));
}

// Make binds an entity handed in by the caller. A component already on it wins over the link's
// value, so 7 stays although the template says 50; a missing component is added from the link.
TEST(EntityBridge, LinksCopyValuesAndNeverOverwrite) {
    Game game;
    Host::SceneObject& prefab = game.Template("Npc", 50);
    Host::SceneObject& copy = game.scene.Instantiate(prefab);
    auto e = game.world->NewEntity();
    game.world->GetPool<HealthComp>().Add(e).health = 7;
    copy.GetBehaviour<MonoEntity>()->Make(*game.world, e);
    EXPECT_EQ(game.world->GetPool<HealthComp>().Get(e).health, 7);

    auto fresh = game.world->NewEntity();
    game.world->GetPool<PauseTag>().Add(fresh);
    Host::SceneObject& other = game.scene.Instantiate(prefab);
    other.GetBehaviour<MonoEntity>()->Make(*game.world, fresh);
    EXPECT_EQ(game.world->GetPool<HealthComp>().Get(fresh).maxHealth, 50);
}

// With this life scope the entity is made on enable and deleted on disable, both without a frame.
// The second half swaps in a stranger before the disable.
TEST(EntityBridge, SingleComponentEntityLivesFromEnableToDisableAndSkipsAStrangerOnTheSameId) {
    Game game;
    game.RegisterWorld();
    Host::SceneObject& object = game.scene.CreateObject("Pause", nullptr, false);
    auto& pause = object.AddBehaviour<PauseEntity>();
    pause._lifeScope = LifeScope::FromEnableToDisable;
    pause._value.Value = 3;
    object.SetActive(true);
    Host::Ecs::World* world = nullptr;
    Host::Ecs::Entity e = 0;
    // Unpack fails for a dead entity, so this also proves that the entity is alive.
    ASSERT_TRUE(pause.Entity().Unpack(world, e));
    EXPECT_EQ(game.world->GetPool<PauseTag>().Get(e).Value, 3);
    object.SetActive(false);
    EXPECT_FALSE(game.world->IsEntityAlive(e));

    object.SetActive(true);
    ASSERT_TRUE(pause.Entity().Unpack(world, e));
    game.world->DelEntity(e);
    const auto stranger = game.world->NewEntity();
    game.world->GetPool<HealthComp>().Add(stranger);
    object.SetActive(false);
    EXPECT_TRUE(game.world->IsEntityAlive(stranger));
}

// Compares the registered names ending in Link with the catalogue. The check runs one way:
// catalogue entries that are not registered go unnoticed.
TEST(LinkCatalogue, RegisteredLinksAreInTheCatalogue) {
    Host::BehaviourRegistry registry;
    RegisterCoreBehaviours(registry);
    std::vector<std::string> links;
    for (const std::string& name : registry.Names())
        if (name.ends_with("Link")) links.push_back(name);
    for (const std::string& name : links)
        EXPECT_NE(std::find(kLinkCatalogue.begin(), kLinkCatalogue.end(), name), kLinkCatalogue.end()) << name;
    // Without these names the loop above would pass on an empty list, for example if registration
    // added no links.
    for (const char* own : {"DestructibleLink", "HealthLink", "LifetimeLink", "ReferenceIdLink"})
        EXPECT_NE(std::find(links.begin(), links.end(), own), links.end()) << own;
}

// The field list is compared as a whole, so its order counts too: the component's value first,
// then the drawing fields.
TEST(LinkCatalogue, AreaLinksCarryTheEditorDrawingFieldsBesideTheValue) {
    class AreaLink : public GizmoMonoLink<ReferenceIdComp> {};
    Host::BehaviourRegistry registry;
    registry.Register<AreaLink>("AreaLink");
    const auto names = registry.Find("AreaLink")->fieldNames();
    EXPECT_EQ(names, (std::vector<std::string>{"value", "drawGizmo", "gizmoColor"}));
    const AreaLink link;
    EXPECT_TRUE(link.drawGizmo);
    EXPECT_EQ(link.gizmoColor, Host::Color(0, 0, 1, 1));
}

#include "core/events/DropEvents.h"

namespace {
// Counts the Open messages it receives and reports other names as not handled.
class Listener : public Host::Behaviour {
public:
    int Heard = 0;
    bool OnMessage(std::string_view name, const std::any&) override {
        if (name != "Open") return false;
        ++Heard;
        return true;
    }
};
} // namespace

// Two reactions are listed but one target is destroyed first. The return value counts the
// reactions that arrived, so it is 1, and the missing target does not stop the call.
TEST(DropEvents, ReactionsReachLiveTargetsOnly) {
    Game game;
    Host::SceneObject& door = game.scene.CreateObject("Door");
    auto& listener = door.AddBehaviour<Listener>();
    Host::SceneObject& gone = game.scene.CreateObject("Gone");
    auto& drop = game.scene.CreateObject("Prop").AddBehaviour<DropEvents>();
    drop.collected = {{door.Handle(), "Open", ""}, {gone.Handle(), "Open", ""}};
    game.scene.Destroy(gone);
    game.Frame();
    EXPECT_EQ(Host::InvokeActions(drop.collected), 1);
    EXPECT_EQ(listener.Heard, 1);
}
