/*
 * Checks how the camera system ties a rig of four virtual cameras to the current player. The
 * fixture builds the rig, injects it into the system's group and offers a helper that makes a
 * player with a ragdoll root. A player without HasCameraComp is bound in the next frame: targets
 * and priorities are set, and damping is zeroed so the camera jumps, then restored over later
 * frames. Game over and cutscene end arrive as bus events, and the stick angle comes from the
 * player's InputComp.
 */
#include "CharacterFixture.h"

#include "characters/input/InputComps.h"
#include "characters/player/PlayerComps.h"
#include "characters/player/SetPlayerCameraSystem.h"
#include "characters/shared/CharacterComps.h"
#include "core/camera/CameraRig.h"
#include "core/events/GameEvents.h"
#include "host/camera/AimComposer.h"
#include "host/camera/OrbitalFollow.h"

using namespace Kestrine;
using Host::Vector3;
using Host::Ecs::Entity;
using Kestrine::Testing::CharacterGame;

namespace {

class CameraBindingTest : public ::testing::Test {
protected:
    void SetUp() override {
        Host::SceneObject& root = game.scene.CreateObject("CameraRig");
        rig = &root.AddBehaviour<CameraRig>();
        // Each slot gets the same set of behaviours, so Body can dereference the orbital follow of
        // any of them.
        for (auto* slot : {&rig->PlayerCamera, &rig->CarCamera, &rig->RagDollCamera, &rig->WastedCamera}) {
            Host::SceneObject& object = game.scene.CreateObject("VirtualCamera", &root);
            // The designed priority differs from both 0 and 100, so a test can tell a restored
            // camera from a lowered or raised one.
            object.AddBehaviour<Host::VirtualCamera>().Priority = 10;
            auto& body = object.AddBehaviour<Host::OrbitalFollow>();
            // A different value per axis, and none zero, so that a damping left at zero or
            // restored to the wrong axis would show.
            body.damping = {1.0f, 2.0f, 3.0f};
            body.recenteringTime = 1.5f;
            auto& aim = object.AddBehaviour<Host::AimComposer>();
            aim.horizontalDamping = 0.4f;
            aim.verticalDamping = 0.6f;
            *slot = object.GetHandle<Host::VirtualCamera>();
        }
        game.config.playerConfig.headingInputAngle = 45.0f;
        // The rig has to exist by now, since the callback dereferences it while the group is being
        // set up.
        game.Group<SetPlayerCameraSystem>([this](Host::Ecs::Systems& s) { s.Inject(*rig); });
    }
    Entity NewPlayer(Vector3 at) {
        const Entity player = game.Bound("Player", at);
        game.Add<PlayerComp>(player);
        // The ragdoll camera looks at this root and not at the player's object, so the two need to
        // be different objects.
        game.Add<RagDollComp>(player).root = game.scene.CreateObject("Hips", &game.ObjectOf(player)).Handle();
        return player;
    }
    Host::OrbitalFollow& Body(Host::ComponentHandle<Host::VirtualCamera> camera) {
        return *camera->Object().GetBehaviour<Host::OrbitalFollow>();
    }
    CharacterGame game;
    CameraRig* rig = nullptr;
};

TEST_F(CameraBindingTest, ANewPlayerIsBoundAndTheCameraJumpsThere) {
    // Well away from the origin, so a camera that glided from its old place would be far off after
    // one frame. The goal is 3 above and 6 behind the player: {50, 3, 44}.
    const Entity player = NewPlayer({50, 0, 50});
    rig->WastedCamera->Priority = 100; // raised for the last game over
    game.Frame();
    EXPECT_TRUE(game.Has<HasCameraComp>(player));
    EXPECT_EQ(rig->PlayerCamera->Follow, game.ObjectOf(player).Handle());
    EXPECT_EQ(rig->RagDollCamera->LookAt, game.Get<RagDollComp>(player).root);
    EXPECT_EQ(rig->PlayerCamera->Priority, 10); // as designed
    for (auto* camera : {rig->CarCamera.Get(), rig->RagDollCamera.Get(), rig->WastedCamera.Get()})
        EXPECT_EQ(camera->Priority, 0);
    // No glide from the old place: at the goal in the first frame.
    EXPECT_LT(Host::Distance(rig->PlayerCamera->GetTransform().Position(), Vector3(50, 3, 44)), 0.01f);

    Host::OrbitalFollow& body = Body(rig->PlayerCamera);
    Host::AimComposer& aim = *rig->PlayerCamera->Object().GetBehaviour<Host::AimComposer>();
    // The restoring takes steps: in the first frame everything is zero, in the second the body
    // damping is back while recentering is still zero, and by the third the recentering time and
    // the aim damping are back too.
    EXPECT_EQ(body.damping, Vector3(0.0f));
    EXPECT_EQ(body.recenteringTime, 0.0f);
    EXPECT_EQ(aim.horizontalDamping, 0.0f);
    game.Frame();
    EXPECT_EQ(body.damping, Vector3(1, 2, 3));
    EXPECT_EQ(body.recenteringTime, 0.0f);
    game.Frame();
    EXPECT_EQ(body.recenteringTime, 1.5f);
    EXPECT_EQ(aim.horizontalDamping, 0.4f);
    EXPECT_EQ(aim.verticalDamping, 0.6f);

    // Bound once per player entity.
    rig->CarCamera->Priority = 7;
    // Binding sets the car camera to 0, so a priority that stays at 7 shows that it did not run
    // again.
    game.Frame();
    EXPECT_EQ(rig->CarCamera->Priority, 7);
}

TEST_F(CameraBindingTest, GameOverRaisesTheWastedCameraUntilTheNextPlayer) {
    const Entity first = NewPlayer({0, 0, 0});
    game.Frame();
    game.bus.NewEventSingleton<GameOverEvent>();
    game.Frame();
    // Removed by hand, as no end-of-frame deletion runs here. The three frames that follow show
    // that the raised priority outlasts the event.
    game.bus.DestroyEventSingleton<GameOverEvent>();
    game.Frame(3);
    EXPECT_EQ(rig->WastedCamera->Priority, 100);
    // The new player is another entity without HasCameraComp, so binding runs again, and that is
    // what lowers the wasted camera.
    game.world->DelEntity(first);
    NewPlayer({5, 0, 5});
    game.Frame();
    EXPECT_EQ(rig->WastedCamera->Priority, 0);
}

TEST_F(CameraBindingTest, HeadingControlFollowsTheStickAngle) {
    const Entity player = NewPlayer({0, 0, 0});
    game.Add<InputComp>(player);
    game.Frame();
    Host::OrbitalFollow& body = Body(rig->PlayerCamera);
    // Set against its expected value, so that any write by the system would be seen.
    body.recenteringEnabled = false;
    game.Frame();
    EXPECT_FALSE(body.recenteringEnabled); // heading control off: untouched

    // Switched on after the system was set up, so it has to take effect in a running game.
    game.config.playerConfig.disableCameraHeadingWithInput = true;
    struct Case {
        Host::Vector2 stick;
        bool recentres;
    };
    // The angle is measured from stick forward against the configured 45 degrees. 0.5236 rad is 30
    // degrees, inside it; {1, 0} is 90 and {0, -1} is 180, both outside. A centred stick has no
    // angle and counts as recentring.
    for (const Case& c : {Case{{std::sin(0.5236f), std::cos(0.5236f)}, true}, Case{{1, 0}, false}, Case{{0, 0}, true},
                          Case{{0, -1}, false}}) {
        game.Get<InputComp>(player).Vector = c.stick;
        game.Frame();
        EXPECT_EQ(body.recenteringEnabled, c.recentres) << c.stick.x << "," << c.stick.y;
    }
}

TEST_F(CameraBindingTest, AfterACutsceneBothCamerasJump) {
    const Entity player = NewPlayer({0, 0, 0});
    game.Add<InputComp>(player);
    // Three frames let the damping zeroed by the binding come back, so the zeros checked below can
    // only be due to the cutscene.
    game.Frame(3);
    game.ObjectOf(player).GetTransform().SetPosition({30, 0, 0});
    game.bus.NewEventSingleton<CutsceneEndEvent>();
    game.Frame();
    EXPECT_EQ(Body(rig->PlayerCamera).damping, Vector3(0.0f));
    EXPECT_EQ(Body(rig->CarCamera).damping, Vector3(0.0f));
    EXPECT_LT(Host::Distance(rig->PlayerCamera->GetTransform().Position(), Vector3(30, 3, -6)), 0.01f);
}

} // namespace
