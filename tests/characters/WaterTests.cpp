// Water volumes lifting bodies and float points lifting a boat, stepped by
// the physics scene.
#include "CharacterFixture.h"

#include "characters/water/FloatBody.h"
#include "characters/water/WaterBuoyancy.h"
#include "core/pooling/PoolableParticles.h"
#include "host/physics/BoxCollider.h"
#include "host/physics/PhysicsScene.h"
#include "host/physics/Rigidbody.h"
#include "host/render/ParticleSystem.h"
#include "host/render/RegisterRender.h"
#include "host/scene/SceneObject.h"

#include <algorithm>

using namespace Kestrine;
using Host::Vector3;

namespace {

// Checks the lift formula alone, without a scene. The body is a box of side 1, so fully under
// water its volume is 1 and the gross lift is 500 * 10 = 5000. The mass is then taken off as it
// stands, not as a weight, and a negative result is cut to zero.
TEST(WaterBuoyancyTest, LiftFromTheSubmergedBoxLessTheMassAsAPlainNumber) {
    // Bounds are given as a centre and half sizes, so y runs from -2 - 2 to -2 + 2.
    const Host::Bounds water{{0, -2, 0}, {5, 2, 5}}; // top at 0, bottom at -4
    struct Case {
        const char* name;
        Host::Bounds body;
        float mass, lift;
    };
    // The half-in box spans y from -0.5 to 0.5, which puts volume 0.5 under the surface: 2500 - 10
    // = 2490. The deep one gives 5000 - 10 = 4990. At mass 5000 the difference is exactly zero,
    // and at 9000 it would be -4000, so the last row covers the cut to zero.
    const Case cases[] = {
        {"above", {{0, 1, 0}, {0.5f, 0.5f, 0.5f}}, 1, 0},
        {"below", {{0, -6, 0}, {0.5f, 0.5f, 0.5f}}, 1, 0},
        {"half in", {{0, 0, 0}, {0.5f, 0.5f, 0.5f}}, 10, 0.5f * 500 * 10 - 10},
        {"deep and light", {{0, -2, 0}, {0.5f, 0.5f, 0.5f}}, 10, 500 * 10 - 10},
        {"mass equal to the lift", {{0, -2, 0}, {0.5f, 0.5f, 0.5f}}, 5000, 0},
        {"heavier", {{0, -2, 0}, {0.5f, 0.5f, 0.5f}}, 9000, 0},
    };
    // The row's name is added to the message, since a failure here would otherwise not tell which
    // case broke.
    for (const Case& c : cases) EXPECT_FLOAT_EQ(WaterBuoyancy::Lift(water, c.body, c.mass, 500, -10), c.lift) << c.name;
}

// A pond with its surface at y = 0 and its bottom at -4, reaching 5 to each side in x and z. Tests
// drop bodies in with Box, step the game and count the splash copies.
struct PondTest : ::testing::Test {
    void SetUp() override {
        Host::RegisterRenderBehaviours(game.behaviours);
        Host::SceneObject& pond = game.scene.CreateObject("Pond");
        pond.GetTransform().SetPosition(Vector3(0, -2, 0));
        pond.AddBehaviour<Host::BoxCollider>().SetSize(Vector3(10, 4, 10));
        Host::SceneObject& splash = game.scene.CreateObject("Splash");
        splash.AddBehaviour<Host::ParticleSystem>();
        auto& key = splash.AddBehaviour<PoolableParticles>();
        // The template is switched off but stays in the scene, which is why Splashes takes one off
        // its count.
        splash.SetActive(false);
        water = &pond.AddBehaviour<WaterBuoyancy>();
        water->splashEffectPrefab = HandleOf(key);
    }
    // A box body of `mass` at a place; with an entity link when `entity`.
    Host::Rigidbody& Box(const char* name, Vector3 at, float mass, bool entity, int colliders = 1) {
        Host::SceneObject& box = game.scene.CreateObject(name);
        box.GetTransform().SetPosition(at);
        auto& body = box.AddBehaviour<Host::Rigidbody>();
        body.SetMass(mass);
        // Colliders sit on child objects 1.5 apart along x, so one body can enter the water
        // through several colliders. With two, the offsets are 0 and 1.5.
        for (int i = 0; i < colliders; ++i) {
            Host::SceneObject& part = game.scene.CreateObject("Part");
            part.SetParent(&box, false);
            part.GetTransform().SetLocalPosition(Vector3(static_cast<float>(i) * 1.5f, 0, 0));
            part.AddBehaviour<Host::BoxCollider>();
        }
        // This is the one difference between a body that splashes and one that only floats.
        if (entity) box.AddBehaviour<MonoEntity>();
        return body;
    }
    // Copies of the splash made so far (the template itself aside).
    int Splashes() { return static_cast<int>(game.scene.FindAll<PoolableParticles>(true).size()) - 1; }
    // Declared before physics, which is built from its engine. Members are destroyed in reverse
    // order, so physics goes first.
    Kestrine::Testing::CharacterGame game;
    Host::PhysicsScene physics{game.engine};
    WaterBuoyancy* water = nullptr;
};

// Both bodies start 3 under the surface with equal mass, so the entity link is what separates
// them: one splash for two bodies, yet both rise.
TEST_F(PondTest, ALightBodyRisesToTheTopAndSplashesOnlyWhenItIsAnEntitys) {
    Host::Rigidbody& crate = Box("Crate", Vector3(0, -3, 0), 50, true);
    Host::Rigidbody& log = Box("Log", Vector3(3, -3, 0), 50, false);
    game.Frame(3);
    EXPECT_EQ(Splashes(), 1);
    // The mass taken off as a plain number leaves a strong lift: both come
    // up through the top of the water.
    float highest[2] = {-10, -10};
    // The peak is kept instead of the last height, because a body that leaves the water can fall
    // back before the loop ends. The start value of -10 lies below both bodies.
    for (int i = 0; i < 30; ++i) {
        game.Frame();
        highest[0] = std::max(highest[0], crate.Object().GetTransform().Position().y);
        highest[1] = std::max(highest[1], log.Object().GetTransform().Position().y);
    }
    EXPECT_GT(highest[0], 0.0f);
    EXPECT_GT(highest[1], 0.0f);
}

// Two bodies of equal mass are compared after the same number of frames. Lift is applied for each
// collider, so the body with two should be twice as fast.
TEST_F(PondTest, EachColliderInTheWaterLiftsItsBody) {
    Host::Rigidbody& one = Box("One", Vector3(-3, -2, 0), 100, true);
    Host::Rigidbody& two = Box("Two", Vector3(1, -2, 0), 100, true, 2);
    // Gravity acts once on a body however many colliders it has, so leaving it on would spoil the
    // ratio of 2.
    one.SetUseGravity(false);
    two.SetUseGravity(false);
    game.Frame(3);
    const float a = one.Velocity().y, b = two.Velocity().y;
    // Stops the test before the division below if the first body got no lift.
    ASSERT_GT(a, 0.0f);
    EXPECT_NEAR(b / a, 2.0f, 0.01f);
    EXPECT_EQ(Splashes(), 3); // one per entering collider
}

// The float point sits at the boat's origin, at y = 0, so moving WaterHeight alone puts it above
// or under the surface.
TEST_F(PondTest, FloatPointsLiftUnderTheSurfaceAndSwitchTheDrag) {
    Host::SceneObject& boat = game.scene.CreateObject("Boat");
    auto& body = boat.AddBehaviour<Host::Rigidbody>();
    body.SetUseGravity(false);
    boat.AddBehaviour<Host::BoxCollider>();
    Host::SceneObject& point = game.scene.CreateObject("Float");
    point.SetParent(&boat, false);
    // The point is already a child and moves along with the boat.
    boat.GetTransform().SetPosition(Vector3(20, 0, 0));
    auto& floats = boat.AddBehaviour<FloatBody>();
    floats.Floaters = {point.Handle()};
    floats.WaterHeight = -1; // all points above: air drag, no lift
    game.Frame(3);
    EXPECT_FALSE(floats.IsUnderwater());
    EXPECT_EQ(body.Drag(), 0.0f);
    EXPECT_EQ(body.Velocity().y, 0.0f);
    // The point is now 0.5 under the surface. One frame is enough for the lift and for the change
    // to water drag.
    floats.WaterHeight = 0.5f;
    game.Frame();
    EXPECT_TRUE(floats.IsUnderwater());
    EXPECT_EQ(floats.FloatersUnderWaterCount(), 1);
    EXPECT_EQ(body.Drag(), 3.0f);
    EXPECT_EQ(body.AngularDrag(), 1.0f);
    EXPECT_GT(body.Velocity().y, 0.0f);
    // A single frame of lift has not moved the boat far, so the point is above -1 again and both
    // drags must return to their air values.
    floats.WaterHeight = -1;
    game.Frame();
    EXPECT_FALSE(floats.IsUnderwater());
    EXPECT_EQ(body.Drag(), 0.0f);
    EXPECT_EQ(body.AngularDrag(), 0.05f);
}

} // namespace
