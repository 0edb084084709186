// Hit feedback through the damage pipeline: a bullet's damage record
// touching a character raises the requests DamageSystem gives, which the
// flash, hit-effect and number systems then serve.
#include "CharacterFixture.h"

#include "characters/damage/DamageComps.h"
#include "characters/damage/DamageSystem.h"
#include "characters/health/HealthComps.h"
#include "characters/numbers/DamageNumbersSystem.h"
#include "characters/numbers/NumberComps.h"
#include "characters/player/PlayerComps.h"
#include "characters/shared/CombatComps.h"
#include "characters/vfx/DamageEffectSystem.h"
#include "characters/vfx/VfxComps.h"
#include "core/bridge/CoreLinks.h"
#include "core/data/HealthComp.h"
#include "core/events/GameEvents.h"
#include "core/haptics/HapticComps.h"
#include "core/physics/PhysicsEventComps.h"
#include "core/pooling/PoolableParticles.h"
#include "core/spawn/SpawnComps.h"
#include "core/spawn/SpawnSystems.h"
#include "host/render/MeshRenderer.h"
#include "host/render/RegisterRender.h"
#include "host/scene/SceneObject.h"
#include "host/ui/RegisterUIToolkit.h"
#include "host/ui/Text.h"

using namespace Kestrine;
using Host::Vector3;
using Host::Ecs::Entity;
using Kestrine::Testing::CharacterGame;

namespace {

// Follows a hit from a contact event to what the player sees of it: the flash, the sparks, the
// haptic pulse and the floating number. Hit makes a bullet with a damage record and a contact that
// names both sides; Frame then runs the systems and clears the contacts. The templates here are
// loaded by path from the fixture's content, so the behaviours they name must be registered and
// the content supplied before anything is spawned. A number needs one frame more than the flash,
// because the systems that float it run ahead of the one that deals the damage. The tests share
// the shooter and the one skin material, which no flash may change.
constexpr const char* kSpark = R"({"name": "Spark", "behaviours": [
  {"type": "PoolableParticles"}, {"type": "ParticleSystem"}]})";
// The format turns a damage of 10 into "-10", and the lifetime of 0.5 s ends the number. The view
// finds its text by the child's name, so "Label" must be the same in both places.
constexpr const char* kNumber = R"({"name": "Number", "behaviours": [
  {"type": "MonoEntity"}, {"type": "NumberView", "fields": {"text": "Label", "format": "-{0}"}},
  {"type": "NumberViewLink", "fields": {"value": {"view": "."}}},
  {"type": "LifetimeLink", "fields": {"value": {"lifetime": 0.5}}}],
  "children": [{"name": "Label", "behaviours": [{"type": "Text"}]}]})";

class FeedbackTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A multiplier of 1 lets the damage given to Hit appear unchanged in the number.
        game.config.playerConfig.levelDatas = {LevelData{.npcDamageMult = 1}};
        // The path is the content key without its ".json", and so is the number's below.
        game.config.humanDamageParticlesPrefab.path = "Templates/Spark";
        game.config.damageNumberPrefab.path = "Templates/Number";
        Host::RegisterRenderBehaviours(game.behaviours);
        Host::RegisterUIToolkit(game.behaviours);
        game.behaviours.Register<PoolableParticles>("PoolableParticles");
        game.behaviours.Register<LifetimeLink>("LifetimeLink");
        game.Content({{"Templates/Spark.json", kSpark}, {"Templates/Number.json", kNumber}});
        // In the frame's order: numbers requested by one frame's hits float the next.
        game.Group<DamageNumbersSystem, SpawnSystem, LifetimeSystem, DamageSystem, DamageEffectSystem, VfxNumbersSystem,
                   DestroySystem>();
    }
    Entity Linked(const char* name, Vector3 at) {
        const Entity e = game.Bound(name, at);
        game.ObjectOf(e).AddBehaviour<MonoEntity>().Make(*game.world, e);
        return e;
    }
    // A character whose body draws `material`, flashing as its link says.
    Entity Taker(Vector3 at, const Host::MaterialPtr& material, float delay = 0.1f, float fade = 0.2f) {
        const Entity e = Linked("Taker", at);
        // Health far above the damage dealt here, so no number of hits in these tests kills.
        game.Add<HealthComp>(e) = {1000, 1000, false};
        Host::SceneObject& body = game.scene.CreateObject("Body");
        body.SetParent(&game.ObjectOf(e), false);
        body.AddBehaviour<Host::MeshRenderer>().SetSharedMaterial(material);
        // The material starts out null and is filled in by the systems in the first frame; 0.8 is
        // the full tint, followed by the hold and fade times in seconds.
        game.Add<MaterialDamageEffectComp>(e) = {nullptr, 0.8f, delay, fade};
        return e;
    }
    void Hit(Entity taker, float damage = 10) {
        // Each call makes its own bullet and contact, so two calls before one Frame are two hits
        // in that frame.
        const Entity bullet = Linked("Bullet", Vector3(0, 0, -5));
        auto& record = game.Add<DamageComp>(bullet);
        record.damage = damage;
        record.dealerEntity = game.world->PackEntity(shooter);
        auto& contact = game.Add<OnTriggerEnterEvent>(game.world->NewEntity());
        contact.SenderMonoEntity = game.ObjectOf(bullet).GetHandle<MonoEntity>();
        contact.ColliderMonoEntity = game.ObjectOf(taker).GetHandle<MonoEntity>();
    }
    void Frame(int count = 1) {
        for (int i = 0; i < count; ++i) {
            game.Frame();
            // Cleared after each frame, because a contact left in the pool would be met again in
            // the next one and hit a second time.
            game.world->GetPool<OnTriggerEnterEvent>().Clear();
        }
    }
    float Tint(Entity e) {
        // The fallback of -1 tells a tint never set from one set to 0. The material is null until
        // a frame has run, so call this only after Frame.
        return game.Get<MaterialDamageEffectComp>(e).Material->GetFloat(Host::Material::BlendTintId(), -1);
    }
    int Sparks() {
        int active = 0;
        // Adds 1 for each active object; particles that are inactive are not counted.
        for (PoolableParticles* p : game.scene.FindAll<PoolableParticles>()) active += p->Object().ActiveInHierarchy();
        return active;
    }
    // Has to stay the first member: members are initialised in the order they are declared, and
    // shooter's initialiser calls Linked, which uses game.
    CharacterGame game;
    Entity shooter = Linked("Shooter", Vector3(0, 0, -10));
    Host::MaterialPtr skin = std::make_shared<Host::Material>("Skin", Host::Color(0.5f, 0.3f, 0.2f, 1));
};

TEST_F(FeedbackTest, FlashHoldsThenFadesAndOnlyTheHitObjectChanges) {
    const Entity taker = Taker(Vector3(0.0f), skin);
    const Entity bystander = Taker(Vector3(3, 0, 0), skin);
    Frame();
    EXPECT_EQ(Tint(taker), 0); // prepared clean
    // The taker draws a material of its own instead of the shared skin; that is what keeps the
    // bystander unlit.
    EXPECT_NE(game.Get<MaterialDamageEffectComp>(taker).Material, skin);
    Hit(taker);
    Frame();
    EXPECT_FLOAT_EQ(Tint(taker), 0.8f);
    // The hold lasts DelayDuration (0.1 s: three frames of 1/30 s), then the tint falls each frame.
    Frame(3);
    EXPECT_NEAR(Tint(taker), 0.8f, 1e-4f);
    float last = Tint(taker);
    // The fade of 0.2 s takes six frames, so after five the tint is still above zero, at about 0.8
    // / 6 = 0.13. Two more frames carry it past the end.
    for (int i = 0; i < 5; ++i) {
        Frame();
        EXPECT_LT(Tint(taker), last) << i;
        last = Tint(taker);
    }
    Frame(2);
    EXPECT_EQ(Tint(taker), 0);
    EXPECT_FALSE(game.Has<DamageEffectProgressComp>(taker));
    // The bystander and the shared material never flashed.
    EXPECT_EQ(Tint(bystander), 0);
    // Still the fallback: the tint was never even set to 0 on the shared skin.
    EXPECT_EQ(skin->GetFloat(Host::Material::BlendTintId(), -1), -1);
    // The body draws the flash material.
    auto* body = game.ObjectOf(taker).GetBehaviourInChildren<Host::MeshRenderer>();
    EXPECT_EQ(body->SharedMaterial(), game.Get<MaterialDamageEffectComp>(taker).Material);
}

TEST_F(FeedbackTest, FlashTimelineCases) {
    struct Case {
        const char* name;
        float delay, fade;
        int rehitAfter;         // frames after the first hit; < 0: none
        int secondHitsTogether; // extra bullets in the first hit's frame
        int frames;             // frames after the first hit when the tint is read
        float tint;             // expected, of Value 0.8
    };
    // In the re-hit case five frames are 0.167 s, 0.117 s into the fade, so the tint would be
    // about 0.49 without the second hit. In the last case three of nine fade frames leave two
    // thirds of 0.8; a fade run once per bullet would leave one third.
    const Case cases[] = {
        {"held", 0.2f, 0.2f, -1, 0, 4, 0.8f},
        {"fade zero holds", 0.1f, 0.0f, -1, 0, 1, 0.8f},
        {"fade zero ends", 0.1f, 0.0f, -1, 0, 4, 0.0f},
        {"re-hit mid-fade restores full tint", 0.05f, 0.3f, 5, 0, 5, 0.8f},
        {"two hits in one frame, one linear fade", 0.0f, 0.3f, -1, 1, 3, 0.8f * 2 / 3.0f},
    };
    for (const Case& c : cases) {
        const Entity taker = Taker(Vector3(0.0f), skin, c.delay, c.fade);
        // The hit lands in the taker's first frame, before a material has been prepared for it,
        // unlike in the test above.
        Hit(taker);
        for (int i = 0; i < c.secondHitsTogether; ++i) Hit(taker);
        Frame();
        for (int i = 0; i < c.frames; ++i) {
            // The bullet is added just before the frame it counts for: 5 means the fifth frame
            // after the first hit. A value of -1 never matches.
            if (i + 1 == c.rehitAfter) Hit(taker);
            Frame();
        }
        EXPECT_NEAR(Tint(taker), c.tint, 1e-4f) << c.name;
        game.world->DelEntity(taker);
    }
}

TEST_F(FeedbackTest, HitsOnThePlayerFlashTheScreenOnceAndBurstOncePerRequest) {
    const Entity player = Taker(Vector3(0.0f), skin);
    game.Add<PlayerComp>(player);
    const Entity npc = Taker(Vector3(4, 0, 0), skin);
    Hit(player);
    Hit(player);
    Hit(npc);
    Frame();
    EXPECT_TRUE(game.bus.HasEventSingleton<PlayerPlayDamageEffectEvent>());
    ASSERT_EQ(game.Count<HapticComp>(), 1); // one pulse for the player, none for the NPC
    const Entity pulse = game.world->GetPool<HapticComp>().GetEntities()[0];
    EXPECT_EQ(game.Get<HapticComp>(pulse).Haptic, game.config.hapticConfig.PlayerDamagePreset);
    EXPECT_EQ(Sparks(), 2); // one per hit entity, however many bullets
    EXPECT_FALSE(game.Has<PlayDamageEffectComp>(player));
    // The numbers asked for by the hits appear only now.
    Frame();
    // Numbers float over the NPC only, formatted by its template.
    const std::vector<NumberView*> numbers = game.scene.FindAll<NumberView>();
    ASSERT_EQ(numbers.size(), 1u);
    EXPECT_EQ(numbers[0]->text.Get()->GetText(), "-10");
    EXPECT_EQ(numbers[0]->GetTransform().Position(), Vector3(4, 0, 0));
    EXPECT_EQ(game.Count<VfxNumberComp>(), 0);
}

TEST_F(FeedbackTest, TwoHitsInOneFrameShowTheFirstDamageAndTheNumberEndsWithItsLifetime) {
    const Entity npc = Taker(Vector3(0.0f), skin);
    Hit(npc, 7);
    Hit(npc, 30);
    Frame(2);
    const std::vector<NumberView*> shown = game.scene.FindAll<NumberView>();
    ASSERT_EQ(shown.size(), 1u);
    // The first hit of the frame is shown, not the larger one and not the sum of 37.
    EXPECT_EQ(shown[0]->text.Get()->GetText(), "-7");
    // The view may be gone after the next frames, so a handle is kept, which can be asked whether
    // its object still lives.
    const Host::ObjectHandle handle = shown[0]->Object().Handle();
    // 20 frames are about 0.67 s.
    Frame(20); // past the template's 0.5 s lifetime
    EXPECT_FALSE(handle.IsAlive() && !handle.Get()->IsPendingDestroy());
    EXPECT_EQ(game.Count<NumberViewComp>(), 0);
}

TEST(NumberViewTest, FormatsNumbersAndWrapsThemInTheFormat) {
    struct Case {
        float number;
        const char* format;
        const char* shown;
    };
    // An empty format shows the bare number, doubled braces print as single ones, so "{{{0}}}"
    // gives "{7}", and a placeholder used twice is filled twice. The 0.1 must come out short,
    // without the digits of its float value.
    for (const Case c : {Case{25, "", "25"}, Case{12.5f, "", "12.5"}, Case{-3, "", "-3"}, Case{0.1f, "", "0.1"},
                         Case{40, "+{0}$", "+40$"}, Case{7, "{{{0}}}", "{7}"}, Case{2, "x{0} x{0}", "x2 x2"}}) {
        EXPECT_EQ(NumberView::Compose(c.format, NumberView::FormatNumber(c.number)), c.shown) << c.format;
    }
}

} // namespace
