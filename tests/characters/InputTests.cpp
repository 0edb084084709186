/*
 * Checks the way from a finger to a character's facing, one stage at a time. The on-screen stick
 * turns touches into a control value, ReadInputSystem shapes that value or the keys into
 * InputComp, and MoveInputSystem combines InputComp with the look and camera angles to turn the
 * body. The stages are cut apart: the reader's tests write the control value directly, and the
 * turning test fills InputComp by hand. Input queued on the module takes effect only when a frame
 * runs.
 */
#include "CharacterFixture.h"

#include "characters/input/DynamicScreenStick.h"
#include "characters/input/InputComps.h"
#include "characters/input/MoveInputSystem.h"
#include "characters/input/ReadInputSystem.h"
#include "characters/player/PlayerComps.h"
#include "characters/shared/CharacterComps.h"

using namespace Kestrine;
using Host::Vector2;
using Host::Vector3;
using Host::Ecs::Entity;
using Kestrine::Testing::CharacterGame;

namespace {

class ReadInputTest : public ::testing::Test {
protected:
    // The module has to be installed before Group, because the setup callback dereferences it to
    // inject it into the systems.
    void SetUp() override {
        module = &Host::InputModule::Install(game.engine);
        game.Group<ReadInputSystem>([this](Host::Ecs::Systems& s) { s.Inject(*module); });
        player = game.world->NewEntity();
        game.Add<PlayerComp>(player);
    }
    // Sets the control the way a stick would, with no touch involved. The value holds until it is
    // set again.
    void Stick(Vector2 value) { module->Input().SetControlValue(Host::kLeftStickControl, value); }
    CharacterGame game;
    Host::InputModule* module = nullptr;
    Entity player = 0;
};

// A push of 0.1 lies inside the dead zone and reads as zero, while a full push still reads as 1.
// The component is present in both cases, so readers find a zero vector instead of nothing.
TEST_F(ReadInputTest, StickThroughTheDeadZoneLockAndDeath) {
    Stick({0.1f, 0.0f});
    game.Frame();
    ASSERT_TRUE(game.Has<InputComp>(player));
    EXPECT_EQ(game.Get<InputComp>(player).Vector, Vector2(0.0f));

    // No cleaner in this group: the component stays and is overwritten.
    Stick({0.0f, 1.0f});
    game.Frame();
    EXPECT_NEAR(game.Get<InputComp>(player).Vector.y, 1.0f, 1e-5f);

    // The lock counts wherever it sits, here on an entity of its own. The stick is still pushed
    // fully up, so the zero that follows comes from the lock.
    const Entity lock = game.world->NewEntity();
    game.Add<LockMoveInputComp>(lock);
    game.Frame();
    EXPECT_EQ(game.Get<InputComp>(player).Vector, Vector2(0.0f));
    EXPECT_FALSE(game.Get<InputComp>(player).HasTouch);
    game.world->DelEntity(lock);

    // Death differs from the lock: a dead player gets no InputComp at all, where a locked one gets
    // a zero vector.
    const Entity dead = game.world->NewEntity();
    game.Add<PlayerComp>(dead);
    game.Add<DeadComp>(dead);
    game.Frame();
    EXPECT_FALSE(game.Has<InputComp>(dead));
}

// Two keys held together give a diagonal of length 1, so each part is sqrt(0.5), about 0.707.
// Without that, walking diagonally would be stronger than walking straight.
TEST_F(ReadInputTest, KeysStandInForTheStickOnTheDesktop) {
    module->Input().Queue(Host::InputEvent::KeyDown(Host::Key::W));
    module->Input().Queue(Host::InputEvent::KeyDown(Host::Key::A));
    game.Frame();
    const Vector2 v = game.Get<InputComp>(player).Vector;
    EXPECT_NEAR(v.x, -std::sqrt(0.5f), 1e-5f);
    EXPECT_NEAR(v.y, std::sqrt(0.5f), 1e-5f);
}

// With move on touch, a push is stretched to length 1: (0.3, 0.4) has length 0.5 and becomes (0.6,
// 0.8). In a car x is kept and y is filled up to sqrt(1 - x * x) with its own sign, so (0.6, -0.1)
// becomes (0.6, -0.8). Without move on touch the car changes nothing, and a zero push stays zero.
TEST(ReadInputShapeTest, MoveOnTouchAndTheInCarCorrection) {
    struct Case {
        Vector2 raw;
        bool moveOnTouch;
        bool inCar;
        Vector2 expected;
    };
    for (const Case& c :
         {Case{{0.6f, 0.1f}, true, true, {0.6f, 0.8f}}, Case{{0.6f, -0.1f}, true, true, {0.6f, -0.8f}},
          Case{{0.3f, 0.4f}, true, false, {0.6f, 0.8f}}, Case{{0.3f, 0.4f}, false, true, {0.3f, 0.4f}},
          Case{{0.0f, 0.0f}, true, true, {0.0f, 0.0f}},
          // A Locked stick can send |x| > 1: clamped, never NaN.
          Case{{1.5f, 0.2f}, true, true, {1.0f, 0.0f}}, Case{{-2.0f, -0.5f}, true, true, {-1.0f, 0.0f}}}) {
        const Vector2 shaped = ReadInputSystem::Shape(c.raw, c.moveOnTouch, c.inCar);
        EXPECT_NEAR(shaped.x, c.expected.x, 1e-5f) << c.raw.x << "," << c.raw.y;
        EXPECT_NEAR(shaped.y, c.expected.y, 1e-5f) << c.raw.x << "," << c.raw.y;
    }
}

// Facing is the input's angle plus the look and camera angles. The first check has input straight
// ahead and a camera at 90 degrees; one frame completes the turn, with no smoothing.
TEST(MoveInputTest, TurnsTowardsTheCameraRelativeDirection) {
    CharacterGame game;
    game.Group<MoveInputSystem>();
    const Entity player = game.Bound("Player");
    game.Add<InputComp>(player).Vector = {0.0f, 1.0f};
    game.Add<LookDirectionComp>(player);
    game.Add<CameraDirectionComp>(player).Angle = 90.0f;
    game.Frame();
    Vector3 forward = game.ObjectOf(player).GetTransform().Forward();
    EXPECT_NEAR(forward.x, 1.0f, 1e-4f); // the camera looks along +x

    struct Case {
        Vector2 input;
        float look, camera;
        Vector3 expected;
    };
    // In the second case 90 and 90 add up to 180 degrees, which is -z. In the third, pulling back
    // is 180 degrees and the camera adds 45, so 225 degrees points to (-0.7071, 0, -0.7071).
    for (const Case& c : {Case{{1, 0}, 0, 0, {1, 0, 0}}, Case{{0, 1}, 90, 90, {0, 0, -1}},
                          Case{{0, -1}, 0, 45, {-0.7071f, 0, -0.7071f}}}) {
        // Only the direction matters here, so its length is removed before comparing.
        const Vector3 d = Host::Normalized(MoveInputSystem::Direction(c.input, c.look, c.camera));
        EXPECT_NEAR(Host::Distance(d, c.expected), 0.0f, 1e-3f);
    }

    // No input, or a chosen target: the facing stays.
    const Host::Quaternion before = game.ObjectOf(player).GetTransform().Rotation();
    game.Get<InputComp>(player).Vector = {0.0f, 0.0f};
    // The camera moves as well, so a system that turned without input would be caught.
    game.Get<CameraDirectionComp>(player).Angle = 180.0f;
    game.Frame();
    EXPECT_NEAR(Host::Angle(game.ObjectOf(player).GetTransform().Rotation(), before), 0.0f, 1e-3f);
    game.Get<InputComp>(player).Vector = {0.0f, 1.0f};
    // Input is pushed again here, so only the chosen target can be what holds the facing.
    game.Add<AttackTargetsComp>(player).HasTarget = true;
    game.Frame();
    EXPECT_NEAR(Host::Angle(game.ObjectOf(player).GetTransform().Rotation(), before), 0.0f, 1e-3f);
}

// Lays out a stick area over the whole screen, a work area over its left half and a knob, then
// plays one finger on it. The expected numbers rest on a screen half-width of 960 units and a
// stick range of 50.
class StickTest : public ::testing::Test {
protected:
    void SetUp() override {
        module = &Host::InputModule::Install(game.engine);
        Host::SceneObject& area = game.scene.CreateObject("StickArea");
        auto& areaRect = area.AddBehaviour<Host::RectTransform>();
        areaRect.anchorMin = {0, 0};
        areaRect.anchorMax = {1, 1};
        areaRect.sizeDelta = {0, 0};
        Host::SceneObject& work = game.scene.CreateObject("WorkArea", &area);
        auto& workRect = work.AddBehaviour<Host::RectTransform>();
        workRect.anchorMin = {0, 0};
        // The right anchor at 0.5 ends the work area at the middle of the screen, which is what
        // makes a touch at x = 1500 fall outside.
        workRect.anchorMax = {0.5f, 1};
        workRect.sizeDelta = {0, 0};
        Host::SceneObject& knob = game.scene.CreateObject("Knob", &area);
        knob.AddBehaviour<Host::RectTransform>().sizeDelta = {100, 100};
        knob.AddBehaviour<Host::Image>();
        stick = &knob.AddBehaviour<DynamicScreenStick>();
        stick->mode = DynamicScreenStick::Mode::UnlockedDynamic;
        stick->workArea = work.GetHandle<Host::RectTransform>();
        stick->elasticity = 0;
        game.Frame(); // Start
    }
    // Queues one event for finger 0 and runs a frame at once, so the stick has handled it by the
    // time the caller looks.
    void Touch(Host::InputEvent::Type type, Vector2 at) {
        module->Input().Queue(Host::InputEvent::Touch(type, 0, at));
        game.Frame();
    }
    Vector2 Value() { return module->Input().ControlValue(Host::kLeftStickControl); }
    CharacterGame game;
    Host::InputModule* module = nullptr;
    DynamicScreenStick* stick = nullptr;
};

TEST_F(StickTest, DragBeyondTheRangeDragsTheCentreAndReleaseSendsZero) {
    using Type = Host::InputEvent::Type;
    Touch(Type::TouchDown, {400, 540});
    EXPECT_TRUE(stick->HasTouch());
    Touch(Type::TouchMove, {500, 540}); // 100 units right, range 50
    EXPECT_NEAR(Value().x, 1.0f, 1e-4f);
    // The centre followed: turning back reacts at once.
    Touch(Type::TouchMove, {480, 540});
    EXPECT_LT(Value().x, 1.0f);
    // The drag to 500 pulled the centre from 400 to 450, one range behind the finger. At 480 the
    // finger is 30 from it, hence 30 / 50 = 0.6; with a fixed centre it would still read 1.
    EXPECT_NEAR(Value().x, 30.0f / 50.0f, 1e-3f);
    Touch(Type::TouchUp, {480, 540});
    EXPECT_FALSE(stick->HasTouch());
    EXPECT_EQ(Value(), Vector2(0.0f));
    EXPECT_EQ(stick->KnobPosition(), Vector2(0.0f));
}

TEST_F(StickTest, ModesClampAndPlaceTheKnobTheirWay) {
    using Type = Host::InputEvent::Type;
    using Mode = DynamicScreenStick::Mode;
    // Down at 400, drag to 500 (100 right, range 50), back to 480.
    struct Case {
        Mode mode;
        float farValue;
        float backValue;
        float backKnobX;
    };
    // Locked does not clamp: 100 / 50 = 2, then 80 / 50 = 1.6 with the knob 80 out. UnlockedFixed
    // drags its centre to 450 and shows the knob 30 from rest. UnlockedDynamic has the same value
    // but puts the knob under the finger, 480 - 960 = -480. UnlockedDynamicStartPos keeps its
    // centre at 400, so 80 is clamped to 50 and the knob stands at 450 - 960 = -510.
    for (const Case& c :
         {Case{Mode::Locked, 2.0f, 1.6f, 80.0f}, Case{Mode::UnlockedFixed, 1.0f, 0.6f, 30.0f},
          Case{Mode::UnlockedDynamic, 1.0f, 0.6f, -480.0f}, Case{Mode::UnlockedDynamicStartPos, 1.0f, 1.0f, -510.0f}}) {
        SCOPED_TRACE(static_cast<int>(c.mode));
        stick->mode = c.mode;
        Touch(Type::TouchDown, {400, 540});
        Touch(Type::TouchMove, {500, 540});
        EXPECT_NEAR(Value().x, c.farValue, 1e-3f);
        Touch(Type::TouchMove, {480, 540});
        EXPECT_NEAR(Value().x, c.backValue, 1e-3f);
        EXPECT_NEAR(stick->KnobPosition().x, c.backKnobX, 1e-3f);
        // The release ends the touch before the next case changes the mode.
        Touch(Type::TouchUp, {480, 540});
        EXPECT_EQ(Value(), Vector2(0.0f));
    }
}

// The helper speaks only for finger 0, so finger 5 is queued by hand. Finger 0 has not moved, so
// any value other than zero would come from the second finger.
TEST_F(StickTest, ASecondFingerIsNeverRead) {
    using Type = Host::InputEvent::Type;
    Touch(Type::TouchDown, {400, 540});
    module->Input().Queue(Host::InputEvent::Touch(Type::TouchDown, 5, {420, 540}));
    game.Frame();
    module->Input().Queue(Host::InputEvent::Touch(Type::TouchMove, 5, {700, 540}));
    game.Frame();
    EXPECT_EQ(Value(), Vector2(0.0f));
}

TEST_F(StickTest, TouchesOutsideTheWorkAreaOrOverUIMoveNothing) {
    using Type = Host::InputEvent::Type;
    Touch(Type::TouchDown, {1500, 540}); // the right half is not the stick's
    EXPECT_FALSE(stick->HasTouch());
    Touch(Type::TouchUp, {1500, 540});
    // Makes every point count as covered by UI, so the same spot that worked in other tests is now
    // refused until IgnoreUI is set.
    module->Input().SetPointerOverUI([](Vector2) { return true; });
    Touch(Type::TouchDown, {400, 540});
    EXPECT_FALSE(stick->HasTouch());
    Touch(Type::TouchUp, {400, 540});
    stick->IgnoreUI = true;
    Touch(Type::TouchDown, {400, 540});
    EXPECT_TRUE(stick->HasTouch());
    // No touch-up event is sent: switching the stick off must clear the value by itself, or the
    // character would keep walking.
    stick->SetActive(false); // releases the touch
    EXPECT_FALSE(stick->HasTouch());
    EXPECT_EQ(Value(), Vector2(0.0f));
}

} // namespace
