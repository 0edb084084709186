// Combat feedback in the game's own composition: on the start scene a hit
// on a walker floats its damage, flashes only that walker and bursts at the
// hit; the number is gone after its lifetime; the pond holds up its barrels
// and the crate dropped into it; the player's wardrobe takes the content's
// clothes.
#include "characters/clothing/ClothingComps.h"
#include "characters/damage/DamageComps.h"
#include "characters/movement/MovementComps.h"
#include "characters/numbers/NumberComps.h"
#include "characters/numbers/NumberView.h"
#include "characters/player/PlayerComps.h"
#include "characters/shared/CharacterComps.h"
#include "characters/vfx/VfxComps.h"
#include "characters/water/WaterBuoyancy.h"
#include "core/bridge/EntityObjectComps.h"
#include "core/bridge/MonoEntity.h"
#include "core/data/HealthComp.h"
#include "core/events/EventBus.h"
#include "core/events/GameEvents.h"
#include "core/physics/PhysicsEventComps.h"
#include "core/runner/ServiceLocator.h"
#include "host/content/Resources.h"
#include "host/scene/SceneObject.h"
#include "host/ui/Text.h"
#include "tests/support/StartScene.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

using namespace Kestrine;
using Host::Ecs::Entity;

namespace {

// Steps the complete game headless by a fixed time per frame, so that waits can be counted in
// frames. Each test runs inside WithStartScene, takes the world or event bus from ServiceLocator
// where it needs them, and then reads component pools and scene objects directly. Input goes in
// the same way the game's systems pass it on: as component records, contact events or bus events,
// followed by a few frames to let them be served. An ASSERT inside such a lambda leaves only the
// lambda. Names, counts and heights checked here belong to the start scene and its content, and
// change with them.
void Frames(Host::AppContext& app, int count) {
    for (int i = 0; i < count; ++i) app.engine.RunFrame(Host::Engine::kDefaultHeadlessDelta);
}

} // namespace

TEST(FeedbackLiveTest, AHitOnAWalkerFloatsItsDamageAndFlashesOnlyHim) {
    Kestrine::Testing::WithStartScene([](Host::AppContext& app) {
        Host::Ecs::World* world = nullptr;
        ASSERT_TRUE(ServiceLocator::TryGet(world) && world);
        auto& objects = world->GetPool<GameObjectComp>();
        auto& flashes = world->GetPool<MaterialDamageEffectComp>();
        std::vector<Entity> walkers;
        // A candidate needs the flash component, and a live MonoEntity as well, because the
        // contact made below names its victim through that link.
        for (Entity e : world->GetPool<AgentComp>().GetEntities())
            if (flashes.Has(e) && objects.Has(e) && objects.Get(e).MonoEntity.Get()) walkers.push_back(e);
        // Two are needed: one to be hit, and one who deals the damage and must stay unlit himself.
        ASSERT_GE(walkers.size(), 2u);
        const Entity victim = walkers[0], other = walkers[1];
        const int tint = Host::Material::BlendTintId();
        ASSERT_TRUE(flashes.Get(victim).Material); // prepared: the walker's own material
        // With one material between them, tinting the victim would tint the other walker too.
        EXPECT_NE(flashes.Get(victim).Material, flashes.Get(other).Material);

        Host::SceneObject& blade = app.engine.GetScene().CreateObject("Blade");
        auto& bladeLink = blade.AddBehaviour<MonoEntity>();
        // The blade's link is tied to the entity that carries the damage, so a contact naming the
        // blade leads to this record.
        const Entity record = world->NewEntity();
        bladeLink.Make(*world, record);
        auto& damage = world->GetPool<DamageComp>().Add(record);
        damage.damage = 10;
        damage.removeOnDamage = true;
        damage.dealerEntity = world->PackEntity(walkers[1]);
        // The contact is written by hand, so no collider has to touch. The sender is what deals
        // the damage and the collider is who takes it; swapped, the record would not be found on
        // the sender.
        auto& contact = world->GetPool<OnTriggerEnterEvent>().Add(world->NewEntity());
        contact.SenderMonoEntity = blade.GetHandle<MonoEntity>();
        contact.ColliderMonoEntity = objects.Get(victim).MonoEntity;

        // The number is requested in the frame of the hit and floats in the one after, so a single
        // frame would be too few.
        Frames(app, 2);
        EXPECT_GT(flashes.Get(victim).Material->GetFloat(tint), 0.0f);
        EXPECT_EQ(flashes.Get(other).Material->GetFloat(tint), 0.0f);
        const std::vector<NumberView*> numbers = app.engine.GetScene().FindAll<NumberView>();
        // The whole scene is searched, so this also shows that nobody else's damage floats.
        ASSERT_EQ(numbers.size(), 1u);
        ASSERT_TRUE(numbers[0]->text.Get());
        EXPECT_EQ(numbers[0]->text.Get()->GetText(), "-10");
        // Only root objects are looked at, and a copy that lies inactive does not count as a
        // burst.
        bool burst = false;
        for (Host::SceneObject* root : app.engine.GetScene().RootObjects())
            burst |= root->Name() == "Human Damage Particles" && root->ActiveInHierarchy();
        EXPECT_TRUE(burst);

        Frames(app, 90); // past the number's second and the flash
        EXPECT_TRUE(app.engine.GetScene().FindAll<NumberView>().empty());
        // The component has to go along with the scene object, or a record would be left with no
        // view to show.
        EXPECT_EQ(world->GetPool<NumberViewComp>().GetCount(), 0);
        EXPECT_EQ(flashes.Get(victim).Material->GetFloat(tint), 0.0f);
    });
}

TEST(FeedbackLiveTest, ThePondHoldsUpItsBarrelsAndTheDroppedCrate) {
    Kestrine::Testing::WithStartScene([](Host::AppContext& app) {
        // Gives the crate time to fall in and the floating bodies time to settle.
        Frames(app, 300);
        const std::vector<WaterBuoyancy*> ponds = app.engine.GetScene().FindAll<WaterBuoyancy>();
        ASSERT_EQ(ponds.size(), 1u);
        // Counts all bodies in the water, so adding or removing one in the scene changes this
        // number.
        EXPECT_EQ(ponds[0]->BodiesAfloat(), 4);
        Host::SceneObject* crate = app.engine.GetScene().FindObject("Dropped Crate");
        ASSERT_NE(crate, nullptr);
        const float y = crate->GetTransform().Position().y;
        EXPECT_GT(y, 0.5f); // up in the water, not on the pond's floor
        EXPECT_LT(y, 2.0f);
    });
}

// Only the player carries a wardrobe, and every cloth configuration of the
// content names one of its body parts, so nothing worn falls on nothing.
TEST(FeedbackLiveTest, ThePlayerPutsOnTheCapOverHisShirtAndTheJacketInItsPlace) {
    Kestrine::Testing::WithStartScene([](Host::AppContext& app) {
        Host::Ecs::World* world = nullptr;
        ASSERT_TRUE(ServiceLocator::TryGet(world) && world);
        auto& wardrobes = world->GetPool<ClothingManagerComp>();
        ASSERT_EQ(wardrobes.GetCount(), 1);
        // The count of one checked above makes the first entry the only wardrobe there is.
        const Entity player = wardrobes.GetEntities()[0];
        EXPECT_TRUE(world->GetPool<PlayerComp>().Has(player));
        // Clothes refer to body parts by name, so these names are what each configuration is
        // checked against.
        std::vector<std::string> parts;
        for (const Host::ObjectHandle& part : wardrobes.Get(player).bodyParts) {
            ASSERT_TRUE(part.Get());
            parts.push_back(part.Get()->Name());
        }
        std::vector<std::shared_ptr<ClothConfig>> clothes;
        for (const std::string& path : app.resources.List("Configs/Clothes/")) {
            auto loaded = app.resources.LoadConfig<ClothConfig>(path);
            ASSERT_TRUE(loaded) << path;
            for (const ClothConfig::ClothingPart& part : loaded->parts)
                EXPECT_NE(std::find(parts.begin(), parts.end(), part.bodyPartName), parts.end()) << path;
            // The event takes shared pointers, so each configuration is copied into one that lasts
            // as long as somebody holds it.
            clothes.push_back(std::make_shared<ClothConfig>(*loaded));
        }
        // A further file in the folder fails here, before the steps below, which put on all the
        // clothes at once.
        ASSERT_EQ(clothes.size(), 2u); // the cap and the jacket

        // Lists what hangs on one bone. Children without a tag are skipped as not being clothes,
        // and those pending destruction are skipped because a piece just taken off can still be
        // among the children.
        auto worn = [&](const char* bone) {
            std::vector<std::string> names;
            for (const Host::ObjectHandle& part : wardrobes.Get(player).bodyParts)
                if (part.Get()->Name() == bone)
                    for (Host::SceneObject* child : part.Get()->Children())
                        if (!child->IsPendingDestroy() && !child->Tag().empty()) names.push_back(child->Name());
            return names;
        };
        EXPECT_EQ(worn("Spinebone"), std::vector<std::string>{"Shirt"});
        auto cap = std::find_if(clothes.begin(), clothes.end(),
                                [](const auto& c) { return c->clothType == ClothType::Headwear; });
        ASSERT_NE(cap, clothes.end());
        EventBus* bus = nullptr;
        ASSERT_TRUE(ServiceLocator::TryGet(bus) && bus);
        // Wearing goes through the bus, so nothing has changed until the frames below have run.
        bus->NewEvent<ClothingWearingEvent>().clothConfigs = {*cap};
        Frames(app, 2);
        EXPECT_EQ(worn("Headbone"), std::vector<std::string>{"Cap"});
        EXPECT_EQ(worn("Spinebone"), std::vector<std::string>{"Shirt"}); // the cap leaves the base layer
        bus->NewEvent<ClothingWearingEvent>().clothConfigs = clothes;
        Frames(app, 2);
        // The whole list is compared, so a shirt left under the jacket would fail as well as a
        // missing jacket.
        EXPECT_EQ(worn("Spinebone"), std::vector<std::string>{"Jacket"});
        EXPECT_EQ(worn("Headbone"), std::vector<std::string>{"Cap"}); // a new cap for the old
        EXPECT_EQ(wardrobes.Get(player).upperBodyConfig->clothType, ClothType::UpperBody);
    });
}
