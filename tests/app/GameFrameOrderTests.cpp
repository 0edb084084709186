#include "app/GameFrameOrder.h"
#include "core/events/EventBus.h"
#include "core/runner/EcsSystemsRunner.h"
#include "core/runner/ServiceLocator.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

using namespace Kestrine;

// The numbered systems run in order with no gap; everything else in the
// table is a cleaner or the frame-end dispatch and deletion. One-frame
// reports (physics, visibility, input) are cleaned only after dispatch and
// deletion, so every system and subscriber sees them; trigger stays are
// cleaned in the physics group, once per step, and nowhere else. The exact
// built positions are pinned by BuiltPositionsAreExactlyTheRegisteredOnes.
TEST(GameFrameOrder, TableHoldsTheFixedOrder) {
    const auto& frame = GameFrameOrder().Frame;
    int expected = 1;
    size_t lastNumbered = 0, invoke = frame.size(), destroy = frame.size();
    std::set<std::string> names;
    for (size_t i = 0; i < frame.size(); ++i) {
        const auto& entry = frame[i];
        EXPECT_TRUE(names.insert(entry.Name).second) << entry.Name << " is in the table twice";
        if (entry.Name == "InvokeSystem") invoke = i;
        if (entry.Name == "DestroyEventsSystem") destroy = i;
        if (entry.Position == 0) {
            EXPECT_TRUE(entry.Name.starts_with("Cleaner<") || entry.Name == "InvokeSystem" ||
                        entry.Name == "DestroyEventsSystem")
                << entry.Name;
            continue;
        }
        EXPECT_EQ(entry.Position, expected) << entry.Name;
        EXPECT_TRUE(entry.Name.ends_with("System") || entry.Name == "ObjectHightlightSysytem") << entry.Name;
        lastNumbered = i;
        ++expected;
    }
    EXPECT_EQ(expected, 145);
    ASSERT_LT(invoke, frame.size());
    ASSERT_LT(destroy, frame.size());
    EXPECT_GT(invoke, lastNumbered);
    EXPECT_GT(destroy, invoke);
    size_t firstNumbered = 0;
    while (firstNumbered < frame.size() && frame[firstNumbered].Position == 0) ++firstNumbered;
    for (size_t i = 0; i < invoke; ++i) // a cleaner inside the frame sits between the systems it serves
        if (frame[i].Position == 0) {
            EXPECT_TRUE(i > firstNumbered && i < lastNumbered) << frame[i].Name;
        }

    const std::vector<std::string> frameReports{"Cleaner<InputComp>",
                                                "Cleaner<OnTriggerEnterEvent>",
                                                "Cleaner<OnTriggerExitEvent>",
                                                "Cleaner<OnCollisionEnterEvent>",
                                                "Cleaner<OnCollisionExitEvent>",
                                                "Cleaner<BecameVisibleEvent>",
                                                "Cleaner<BecameInvisibleEvent>"};
    for (const auto& cleaner : frameReports) {
        size_t at = 0;
        while (at < frame.size() && frame[at].Name != cleaner) ++at;
        ASSERT_LT(at, frame.size()) << cleaner << " is missing";
        EXPECT_GT(at, destroy) << cleaner << " runs before dispatch and deletion";
    }
    EXPECT_EQ(names.count("Cleaner<OnTriggerStayEvent>"), 0u);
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
    EXPECT_EQ(built, (std::vector<int>{
                         1,  2,  3,   6,   9,   10,  11,  12,  13,  14,  15,  16,  17,  18,  19,  20,  21,  22,  23, 24,
                         25, 27, 28,  29,  30,  32,  33,  36,  37,  38,  39,  40,  41,  42,  43,  44,  45,  46,  47, 48,
                         49, 50, 51,  52,  53,  54,  55,  56,  57,  58,  59,  62,  63,  64,  65,  66,  67,  68,  71, 72,
                         73, 74, 75,  76,  77,  78,  79,  80,  81,  82,  83,  84,  85,  86,  87,  88,  89,  90,  96, 97,
                         98, 99, 100, 101, 120, 121, 123, 124, 131, 133, 134, 135, 136, 137, 139, 140, 141, 142, 144}));

    const std::string unbuilt = EcsUnbuiltEntries(frame, registry);
    EXPECT_EQ(unbuilt.find(std::to_string(144 - built.size()) +
                           " of 144 positions not built yet: 4 CheatsSystem, 5 SaveStateSystem, "
                           "7 AddExpSystem"),
              0u)
        << unbuilt;
    for (int position : built)
        EXPECT_EQ(unbuilt.find(", " + std::to_string(position) + " "), std::string::npos) << position;
    EXPECT_NE(unbuilt.find("Cleaner<UpdateQuestListComp>"), std::string::npos);
    EXPECT_EQ(unbuilt.find("Cleaner<InputComp>"), std::string::npos);
}
