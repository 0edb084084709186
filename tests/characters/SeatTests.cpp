// Getting into a car hides the player's renderers and getting out shows
// exactly those again.
#include "CharacterFixture.h"

#include "characters/animation/AnimationComps.h"
#include "characters/animation/AnimationControllerSystem.h"
#include "characters/input/InputComps.h"
#include "characters/player/PlayerComps.h"
#include "characters/shared/CombatComps.h"
#include "core/events/GameEvents.h"
#include "host/render/MeshRenderer.h"
#include "host/scene/SceneObject.h"

using namespace Kestrine;
using Host::Ecs::Entity;

// Runs one enter-and-leave cycle on a player whose renderers start in different states. Each car
// event is a singleton that lives for exactly one frame, and the renderer flags are read after
// that frame. The second half depends on the first, since the renderers that must come back are
// the ones the entering frame turned off.
TEST(SeatTest, LeavingACarShowsExactlyTheRenderersHiddenOnEntering) {
    Kestrine::Testing::CharacterGame game;
    game.Group<AnimationControllerSystem>();
    const Entity player = game.Bound("Player");
    game.Add<PlayerComp>(player);
    game.Add<InputComp>(player);
    game.Add<GunHolderComp>(player);
    game.Add<AnimControllerComp>(player);
    Host::SceneObject& root = game.ObjectOf(player);
    auto part = [&](const char* name, Host::SceneObject& parent) -> Host::MeshRenderer& {
        Host::SceneObject& object = game.scene.CreateObject(name);
        object.SetParent(&parent, false);
        return object.AddBehaviour<Host::MeshRenderer>();
    };
    Host::MeshRenderer& body = part("Body", root);
    // Hat hangs under Body and not under the root, so hiding has to reach deeper than the direct
    // children.
    Host::MeshRenderer& hat = part("Hat", body.Object());
    Host::MeshRenderer& spare = part("Spare", root); // off before he gets in
    spare.SetEnabled(false);
    Host::SceneObject& stowed = game.scene.CreateObject("Stowed"); // an inactive child
    stowed.SetParent(&root, false);
    Host::MeshRenderer& inside = part("Inside", stowed);
    stowed.SetActive(false);

    game.bus.NewEventSingleton<InCarEvent>();
    game.Frame();
    // Destroyed before the next frame, so the leaving frame sees OutCarEvent alone.
    game.bus.DestroyEventSingleton<InCarEvent>();
    EXPECT_FALSE(body.Enabled());
    EXPECT_FALSE(hat.Enabled());
    EXPECT_TRUE(inside.Enabled()); // not on an active child: left alone
    // Activated while he is still seated: Inside now sits on an active child, and must end up
    // enabled because nothing hid it.
    stowed.SetActive(true);

    game.bus.NewEventSingleton<OutCarEvent>();
    game.Frame();
    game.bus.DestroyEventSingleton<OutCarEvent>();
    EXPECT_TRUE(body.Enabled());
    EXPECT_TRUE(hat.Enabled());
    EXPECT_FALSE(spare.Enabled()); // was off: stays off
    EXPECT_TRUE(inside.Enabled());
    EXPECT_FALSE(game.Has<SeatHiddenRenderersComp>(player));
}
