#include "app/GameFrameOrder.h"
#include "core/events/EventBus.h"
#include "core/runner/EcsSystemsRunner.h"
#include "core/runner/ServiceLocator.h"

#include <gtest/gtest.h>

using namespace Kestrine;

TEST(GameFrameOrder, TableHoldsTheFixedOrder) {
    const auto& frame = GameFrameOrder().Frame;
    ASSERT_EQ(frame.size(), 158u);
    int expected = 1;
    std::vector<std::pair<int, std::string>> inline_cleaners; // position before, name
    for (const auto& entry : frame) {
        if (entry.Position == 0) {
            if (expected <= 144) inline_cleaners.emplace_back(expected - 1, entry.Name);
            continue;
        }
        EXPECT_EQ(entry.Position, expected) << entry.Name;
        EXPECT_TRUE(entry.Name.ends_with("System") || entry.Name == "ObjectHightlightSysytem") << entry.Name;
        ++expected;
    }
    EXPECT_EQ(expected, 145);
    EXPECT_EQ(inline_cleaners, (std::vector<std::pair<int, std::string>>{{24, "Cleaner<PanicActivatedComp>"},
                                                                         {50, "Cleaner<CanAttackComp>"},
                                                                         {73, "Cleaner<AttackComp>"},
                                                                         {90, "Cleaner<AgentStopFollowComp>"},
                                                                         {101, "Cleaner<UpdateQuestListComp>"}}));
    std::vector<std::string> tail;
    for (size_t i = frame.size() - 9; i < frame.size(); ++i) tail.push_back(frame[i].Name);
    EXPECT_EQ(tail, (std::vector<std::string>{"InvokeSystem", "DestroyEventsSystem", "Cleaner<InputComp>",
                                              "Cleaner<OnTriggerEnterEvent>", "Cleaner<OnTriggerExitEvent>",
                                              "Cleaner<OnCollisionEnterEvent>", "Cleaner<OnCollisionExitEvent>",
                                              "Cleaner<BecameVisibleEvent>", "Cleaner<BecameInvisibleEvent>"}));
    ASSERT_EQ(GameFrameOrder().Physics.size(), 1u);
    EXPECT_EQ(GameFrameOrder().Physics[0].Name, "Cleaner<OnTriggerStayEvent>");
}

// Every registered system has a place in the table, and the built group
// follows the table with the unbuilt places left out.
TEST(GameFrameOrder, BuiltGroupFollowsTheTable) {
    EcsSystemsRegistry registry;
    RegisterGameSystems(registry);
    const auto& frame = GameFrameOrder().Frame;
    int placed = 0;
    for (const auto& entry : frame) placed += registry.Has(entry.Name) ? 1 : 0;
    for (const auto& entry : GameFrameOrder().Physics) placed += registry.Has(entry.Name) ? 1 : 0;
    EXPECT_EQ(placed, registry.GetCount()) << "a registered system has no place in the frame table";

    Host::Ecs::World world;
    EventBus bus(8, 8);
    EcsBuildContext context{world, bus};
    Host::Ecs::Systems systems(world);
    EcsBuildGroup(systems, frame, registry, context);
    size_t cursor = 0;
    for (int i = 0; i < systems.GetCount(); ++i) {
        while (cursor < frame.size() && frame[cursor].Name != systems.GetName(i)) ++cursor;
        ASSERT_LT(cursor, frame.size()) << systems.GetName(i) << " is out of table order";
        ++cursor;
    }
    EXPECT_GE(systems.GetCount(), 2); // at least dispatch and deletion
}

#include "core/physics/EcsPhysicsEvents.h"

TEST(GameFrameOrder, PhysicsBridgeHearsTheWorldAndForgetsIt) {
    Host::Ecs::World world;
    for (const auto& listener : GameFrameOrder().WorldListeners) listener(&world);
    EXPECT_EQ(EcsPhysicsEvents::EcsWorld, &world);
    for (const auto& listener : GameFrameOrder().WorldListeners) listener(nullptr);
    EXPECT_EQ(EcsPhysicsEvents::EcsWorld, nullptr);
}

// The positions built so far, exactly: a system that is written but fails
// to register (or registers under another name) is caught here, and start-up
// names every empty position once at debug level.
TEST(GameFrameOrder, BuiltPositionsAreExactlyTheRegisteredOnes) {
    EcsSystemsRegistry registry;
    RegisterGameSystems(registry);
    Host::Ecs::World world;
    EventBus bus(8, 8);
    EcsBuildContext context{world, bus};
    Host::Ecs::Systems systems(world);
    const auto& frame = GameFrameOrder().Frame;
    EcsBuildGroup(systems, frame, registry, context);
    std::vector<int> built;
    for (int i = 0; i < systems.GetCount(); ++i)
        for (const auto& entry : frame)
            if (entry.Name == systems.GetName(i) && entry.Position > 0) built.push_back(entry.Position);
    EXPECT_EQ(built,
              (std::vector<int>{1,  6,  9,  10, 11, 21, 22, 23, 32, 33, 36, 37, 39, 40, 41,  46,  52,  54,  57,  58,
                                59, 62, 64, 65, 66, 67, 68, 73, 76, 83, 84, 85, 86, 97, 134, 135, 139, 140, 141, 142}));

    const std::string unbuilt = EcsUnbuiltEntries(frame, registry);
    EXPECT_EQ(unbuilt.find(std::to_string(144 - built.size()) +
                           " of 144 positions not built yet: 2 LoadSavedDataSystem, "
                           "3 ApplyLightSettingsOnLoadSystem, 4 CheatsSystem"),
              0u)
        << unbuilt;
    for (int position : built)
        EXPECT_EQ(unbuilt.find(", " + std::to_string(position) + " "), std::string::npos) << position;
    EXPECT_NE(unbuilt.find("Cleaner<PanicActivatedComp>"), std::string::npos);
    EXPECT_EQ(unbuilt.find("Cleaner<InputComp>"), std::string::npos);
}
