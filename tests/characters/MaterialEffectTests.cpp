// Blinking objects and scrolling, hue-cycling materials, driven by frames.
#include "CharacterFixture.h"

#include "characters/materials/ObjectHightlightSysytem.h"
#include "characters/materials/ShaderBlinkAnimation.h"
#include "characters/materials/TileMove.h"
#include "host/render/ColorHsv.h"
#include "host/render/MeshRenderer.h"
#include "host/scene/SceneObject.h"

#include <cmath>
#include <functional>

using namespace Kestrine;
using Host::Ecs::Entity;
using Kestrine::Testing::CharacterGame;

namespace {

// The id of the property the blink animates, so it has to match the "_BlendTint" name given in
// Blinker.
const int kTint = Host::Material::BlendTintId();

struct BlinkTest : ::testing::Test {
    void SetUp() override { game.Group<ObjectHightlightSysytem>(); }
    // An entity whose object and child draw the shared material, with a
    // disabled blink of "_BlendTint" rising from 0 to 1 over a second.
    Entity Blinker() {
        const Entity e = game.Bound("Target");
        Host::SceneObject& object = game.ObjectOf(e);
        object.AddBehaviour<Host::MeshRenderer>().SetSharedMaterial(shared);
        Host::SceneObject& child = game.scene.CreateObject("Lid");
        child.SetParent(&object, false);
        child.AddBehaviour<Host::MeshRenderer>().SetSharedMaterial(shared);
        auto& blink = object.AddBehaviour<ShaderBlinkAnimation>();
        blink.shaderProperties = {"_BlendTint"};
        // Both keys have slope 1, which makes the curve a straight line whose value equals its
        // time.
        blink.curve = Host::Curve({{0, 0, 1, 1}, {1, 1, 1, 1}});
        // Starts disabled so that only a request component can set it going.
        blink.SetEnabled(false);
        // The system reaches the behaviour through this handle; an entity without the component
        // has nothing to switch.
        game.Add<ShaderBlinkAnimationComp>(e).Effect = HandleOf(blink);
        return e;
    }
    CharacterGame game;
    Host::MaterialPtr shared = std::make_shared<Host::Material>("Sign", Host::Color(1, 0, 0, 1));
};

// Requests are used up in the frame that handles them, including one on an entity with no blink.
// That frame only enables the animation; its clock first advances in the following frame, to 1/30
// s.
TEST_F(BlinkTest, RequestsSwitchItAndTheCurveWrapsAfterItsLastKey) {
    const Entity e = Blinker();
    auto* blink = game.ObjectOf(e).GetBehaviour<ShaderBlinkAnimation>();
    auto* renderer = game.ObjectOf(e).GetBehaviour<Host::MeshRenderer>();
    game.Add<EnableObjectHightlightComp>(e);
    game.Add<DisableObjectHightlightComp>(game.Bound("Plain")); // no blink: just removed
    game.Frame();
    EXPECT_TRUE(blink->Enabled());
    EXPECT_EQ(game.Count<EnableObjectHightlightComp>(), 0);
    EXPECT_EQ(game.Count<DisableObjectHightlightComp>(), 0);
    game.Frame();
    // The first value read is one frame in, never the curve at 0; the
    // renderer's own instance carries it, the shared one stays clean.
    EXPECT_GT(renderer->SharedMaterial()->GetFloat(kTint), 0.0f);
    EXPECT_NEAR(blink->CurrentTime(), 1.0f / 30, 1e-5f);
    EXPECT_FALSE(shared->HasProperty(kTint));
    game.Frame(30); // past the last key at 1 s
    // In all 31 steps have run, about 1.033 s, so the clock has passed the last key and must have
    // wrapped to a small value above zero.
    EXPECT_LT(blink->CurrentTime(), 0.1f);
    EXPECT_GT(blink->CurrentTime(), 0.0f);
}

// While blinking, both the object and its child draw instances of their own. Switching off must
// hand back the very same shared material, compared by pointer, and the drawn colour shows that no
// tint lingers.
TEST_F(BlinkTest, SwitchingOffPutsTheSharedMaterialsBack) {
    const Entity e = Blinker();
    game.Add<EnableObjectHightlightComp>(e);
    game.Frame(5);
    std::vector<Host::MeshRenderer*> renderers = game.ObjectOf(e).GetBehavioursInChildren<Host::MeshRenderer>();
    ASSERT_EQ(renderers.size(), 2u);
    for (Host::MeshRenderer* r : renderers) EXPECT_NE(r->SharedMaterial(), shared);
    game.Add<DisableObjectHightlightComp>(e);
    game.Frame();
    for (Host::MeshRenderer* r : renderers) {
        EXPECT_EQ(r->SharedMaterial(), shared);
        EXPECT_EQ(r->DrawnColor(), Host::Color(1, 0, 0, 1));
    }
}

struct TileMoveTest : ::testing::Test {
    // The sign is inactive while the behaviour is added and configured, so it starts up with its
    // speed and colours already set. The setup callback is optional, and an empty one is skipped.
    TileMove& Tile(Host::Vector2 speed, const Host::MaterialPtr& material,
                   const std::function<void(TileMove&)>& setup = {}) {
        Host::SceneObject& sign = game.scene.CreateObject("Sign");
        sign.AddBehaviour<Host::MeshRenderer>().SetSharedMaterial(material);
        sign.SetActive(false);
        auto& tile = sign.AddBehaviour<TileMove>();
        tile.SpeedUV = speed;
        if (setup) setup(tile);
        sign.SetActive(true);
        return tile;
    }
    CharacterGame game;
};

// Both tiles are given the same material, so a write to the shared one would show in either.
// Offsets move by -0.5 a second: -0.5 after 30 frames, about -0.983 after 59, and after 61 the
// -1.017 has wrapped to about -0.017.
TEST_F(TileMoveTest, OffsetRunsFromZeroToMinusOneEveryTwoSecondsAndZeroSpeedNeverTouchesIt) {
    auto material = std::make_shared<Host::Material>("Sign", Host::Color(1, 0, 0, 1));
    TileMove& moving = Tile({-0.5f, 0}, material);
    TileMove& still = Tile({0, 0}, material);
    game.Frame(30); // 1 s
    const int tex = Host::Material::MainTexId();
    EXPECT_NEAR(moving.OwnMaterial()->GetTextureOffset(tex).x, -0.5f, 0.02f);
    EXPECT_EQ(moving.OwnMaterial()->GetTextureOffset(tex).y, 0.0f);
    game.Frame(29);
    EXPECT_LT(moving.OwnMaterial()->GetTextureOffset(tex).x, -0.95f);
    game.Frame(2); // past 2 s: back near 0
    EXPECT_GT(moving.OwnMaterial()->GetTextureOffset(tex).x, -0.05f);
    // A tile with zero speed does not even create the offset property, so the material's own
    // setting stays in force.
    EXPECT_FALSE(still.OwnMaterial()->HasProperty(tex));
    EXPECT_FALSE(material->HasProperty(tex)); // each renderer has its own copy
}

TEST_F(TileMoveTest, HueSweepsBetweenTheTwoColoursUnlessTheColourPropertyIsMissing) {
    auto red = std::make_shared<Host::Material>("Sign", Host::Color(1, 0, 0, 0.5f));
    // Color_1 has the higher hue on purpose: the sweep has to work whichever end is larger.
    TileMove& tile = Tile({0, 0}, red, [](TileMove& t) {
        t.Color_1 = Host::HsvToRgb({0.6f, 1, 1});
        t.Color_2 = Host::HsvToRgb({0.2f, 1, 1});
        t.ChangeColorSpeed = 50; // a full sweep every 2 s
    });
    // Only the older colour property is set on this material. The tile finds no base colour to
    // change, turns its ChangeColor flag off and leaves the blue as it was.
    Host::Material legacyColour;
    legacyColour.SetColor(Host::Material::ColorId(), {0, 0, 1, 1});
    TileMove& plain =
        Tile({0, 0}, std::make_shared<Host::Material>(legacyColour), [](TileMove& t) { t.ChangeColorSpeed = 50; });
    // Each starts at the opposite end of the hue range, so the first sample replaces both.
    float low = 1, high = 0;
    // Ninety frames are 3 s, longer than one full sweep of 2 s, so both ends are reached wherever
    // the sweep begins.
    for (int i = 0; i < 90; ++i) {
        game.Frame();
        const Host::Color c = tile.OwnMaterial()->GetColor(Host::Material::BaseColorId());
        const float hue = Host::RgbToHsv(c).x;
        low = std::min(low, hue);
        high = std::max(high, hue);
        EXPECT_EQ(c.a, 0.5f); // the material's own alpha is kept
    }
    EXPECT_NEAR(low, 0.2f, 0.02f);
    EXPECT_NEAR(high, 0.6f, 0.02f);
    EXPECT_FALSE(plain.ChangeColor);
    EXPECT_EQ(plain.OwnMaterial()->GetColor(Host::Material::ColorId()), Host::Color(0, 0, 1, 1));
}

} // namespace
