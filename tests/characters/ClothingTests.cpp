// The wardrobe through the clothing system: slots by cloth type, and model
// swaps on named body parts by the tag of the slot's layer.
#include "CharacterFixture.h"

#include "characters/clothing/ClothingComps.h"
#include "characters/clothing/ClothingManagerSystem.h"
#include "core/events/GameEvents.h"
#include "host/scene/SceneObject.h"

#include <memory>

using namespace Kestrine;
using Host::Ecs::Entity;
using Kestrine::Testing::CharacterGame;

namespace {

// The tag marks the layer a model belongs to: SecondClothing for things worn on top, Clothing for
// the base. The badge has none, so no swap can claim it.
constexpr const char* kCap = R"({"name": "Cap", "tag": "SecondClothing"})";
constexpr const char* kShirt = R"({"name": "Shirt", "tag": "Clothing"})";
constexpr const char* kJacket = R"({"name": "Jacket", "tag": "Clothing"})";
constexpr const char* kBadge = R"({"name": "Badge"})";

class ClothingTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Content has to come before Group, which injects the resources only if they already
        // exist.
        game.Content({{"Clothes/Cap.json", kCap},
                      {"Clothes/Shirt.json", kShirt},
                      {"Clothes/Jacket.json", kJacket},
                      {"Clothes/Badge.json", kBadge}});
        game.Group<ClothingManagerSystem>();
        wearer = game.Bound("Player");
        auto& wardrobe = game.Add<ClothingManagerComp>(wearer);
        for (const char* name : {"Head", "Torso", "Legs"}) {
            Host::SceneObject& part = game.scene.CreateObject(name);
            part.SetParent(&game.ObjectOf(wearer), false);
            // Body parts are matched by object name, so the names above are the ones a cloth's
            // parts must use.
            wardrobe.bodyParts.push_back(part.Handle());
        }
    }
    // A cloth item lists body part and model file pairs; one item may dress several parts, and an
    // empty list fills a slot without touching a model.
    static std::shared_ptr<ClothConfig> Config(ClothType type, std::vector<std::pair<const char*, const char*>> parts) {
        auto config = std::make_shared<ClothConfig>();
        config->clothType = type;
        for (const auto& [part, model] : parts) config->parts.push_back({part, {std::string("Clothes/") + model}});
        return config;
    }
    // Only queues an event; nothing is worn until Frame runs. Each call makes an event of its own,
    // so several calls before one frame test their order.
    void Wear(std::vector<std::shared_ptr<ClothConfig>> configs) {
        game.bus.NewEvent<ClothingWearingEvent>().clothConfigs = std::move(configs);
    }
    // The names of a body part's live children.
    std::vector<std::string> On(const char* part) {
        std::vector<std::string> names;
        for (Host::SceneObject* child : game.scene.FindObject(part)->Children())
            if (!child->IsPendingDestroy()) names.push_back(child->Name());
        return names;
    }
    // Events are deleted after the frame, or the next one would dress the wearer in the same
    // clothes again.
    void Frame() {
        game.Frame();
        game.bus.DestroyEvents<ClothingWearingEvent>();
    }
    CharacterGame game;
    Entity wearer = 0;
};

TEST_F(ClothingTest, EveryClothTypeFillsItsSlotAndReplacesItsLayer) {
    using C = ClothingManagerComp;
    struct Case {
        ClothType type;
        // A pointer to member lets the table name the wardrobe field, which is compared with the
        // system's own answer and then read from the component.
        std::shared_ptr<ClothConfig> C::*slot;
        bool second;
    };
    const Case table[] = {
        {ClothType::Headwear, &C::headwearConfig, true},
        {ClothType::Facewear, &C::facewearConfig, true},
        {ClothType::HeadSwap, &C::headSwapConfig, false},
        {ClothType::UpperBody, &C::upperBodyConfig, false},
        {ClothType::UpperBodyAccessories, &C::upperBodyAccessoriesConfig, true},
        {ClothType::LowerBody, &C::lowerBodyConfig, false},
        {ClothType::Footwear, &C::footwearConfig, false},
        {ClothType::Handwear, &C::handwearConfig, false},
        {ClothType::SpecialItems, &C::specialItemsConfig, true},
    };
    for (const Case& c : table) {
        const auto slot = ClothingManagerSystem::SlotOf(c.type);
        ASSERT_TRUE(slot) << static_cast<int>(c.type);
        EXPECT_EQ(slot->config, c.slot) << static_cast<int>(c.type);
        EXPECT_EQ(slot->secondCloth, c.second) << static_cast<int>(c.type);
        // No parts, so this checks the slot alone; the comparison further down is by pointer, so
        // the wardrobe must share this very config.
        const auto config = Config(c.type, {});
        Wear({config});
        Frame();
        EXPECT_EQ(game.Get<ClothingManagerComp>(wearer).*(c.slot), config) << static_cast<int>(c.type);
    }
    // A value without a slot gives an empty result, which callers have to test before use.
    EXPECT_FALSE(ClothingManagerSystem::SlotOf(static_cast<ClothType>(9)));
    // A type outside the table is skipped; the rest of its event still applies.
    Wear({Config(static_cast<ClothType>(12), {{"Torso", "Jacket.json"}}),
          Config(ClothType::Headwear, {{"Head", "Cap.json"}})});
    // The unknown type stands first in its event, so the cap appears only if the system goes on
    // past it.
    Frame();
    EXPECT_EQ(On("Torso"), std::vector<std::string>{});
    EXPECT_EQ(On("Head"), std::vector<std::string>{"Cap"});
}

TEST_F(ClothingTest, ACapKeepsTheBaseShirtAndAJacketReplacesIt) {
    // Upper body is a base layer, and one item puts a shirt on both the head and the torso.
    Wear({Config(ClothType::UpperBody, {{"Head", "Shirt.json"}, {"Torso", "Shirt.json"}})});
    Frame();
    Wear({Config(ClothType::Headwear, {{"Head", "Cap.json"}})});
    Frame();
    // The cap's slot is on the second layer, so the swap looks for SecondClothing models and
    // leaves the shirt, tagged Clothing, in place.
    EXPECT_EQ(On("Head"), (std::vector<std::string>{"Shirt", "Cap"}));
    Wear({Config(ClothType::UpperBody, {{"Torso", "Jacket.json"}})});
    Frame();
    // Jacket and shirt share the base tag, so the shirt on the torso goes.
    EXPECT_EQ(On("Torso"), std::vector<std::string>{"Jacket"});
    // Untagged models are never removed by a swap.
    Wear({Config(ClothType::UpperBody, {{"Torso", "Badge.json"}})});
    Frame();
    // Next comes another swap of the same slot: the jacket is gone by its end, while the badge
    // stays and comes before the shirt in the list.
    Wear({Config(ClothType::UpperBody, {{"Torso", "Shirt.json"}})});
    Frame();
    EXPECT_EQ(On("Torso"), (std::vector<std::string>{"Badge", "Shirt"}));
    // The model sits at its body part.
    Host::SceneObject* head = game.scene.FindObject("Head");
    EXPECT_EQ(head->Children().back()->GetTransform().Position(), head->GetTransform().Position());
}

TEST_F(ClothingTest, TwoEventsApplyInOrderAndAnUnmatchedNameFillsOnlyTheSlot) {
    Wear({Config(ClothType::UpperBody, {{"Torso", "Shirt.json"}})});
    // Both events fall in the same frame. The jacket must take away a shirt put on only a moment
    // before, which would fail if the events ran in reverse.
    Wear({Config(ClothType::UpperBody, {{"Torso", "Jacket.json"}})});
    Frame();
    EXPECT_EQ(On("Torso"), std::vector<std::string>{"Jacket"});
    // No body part is called Hands, so the slot is filled but no model is made.
    const auto gloves = Config(ClothType::Handwear, {{"Hands", "Jacket.json"}});
    Wear({gloves});
    Frame();
    EXPECT_EQ(game.Get<ClothingManagerComp>(wearer).handwearConfig, gloves);
    for (const char* part : {"Head", "Legs"}) EXPECT_TRUE(On(part).empty()) << part;
    // Gloves are on the base layer like the jacket, yet it stays: a swap clears only the parts
    // that the item names.
    EXPECT_EQ(On("Torso"), std::vector<std::string>{"Jacket"});
}

} // namespace
