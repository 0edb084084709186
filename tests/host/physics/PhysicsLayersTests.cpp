/*
 * Checks the table of named collision layers: the built-in names and masks, names and ignored
 * pairs loaded from JSON, and how bad JSON is reported. Lookups that find nothing give -1 or an
 * empty name and raise no error.
 */
#include "host/physics/PhysicsLayers.h"

#include "host/log/Log.h"

#include <gtest/gtest.h>

using namespace Host;

TEST(PhysicsLayers, BuiltInNamesAndEverythingCollides) {
    PhysicsLayers layers;
    EXPECT_EQ(layers.NameToLayer("Default"), 0);
    EXPECT_EQ(layers.NameToLayer("Effects"), 1);
    EXPECT_EQ(layers.NameToLayer("NoRays"), PhysicsLayers::kNoRays);
    EXPECT_EQ(layers.NameToLayer("Liquid"), 4);
    EXPECT_EQ(layers.NameToLayer("UI"), 5);
    EXPECT_EQ(layers.NameToLayer("Nope"), -1);
    EXPECT_EQ(layers.NameToLayer(""), -1);
    EXPECT_EQ(layers.LayerToName(40), "");
    EXPECT_TRUE(layers.Collides(0, 31));
    EXPECT_EQ(layers.CollisionMask(7), PhysicsLayers::kAllLayers);
    EXPECT_EQ(PhysicsLayers::kDefaultRaycastLayers & (1u << 2), 0u);
}

TEST(PhysicsLayers, ContentNamesLayersAndIgnoresPairsBothWays) {
    PhysicsLayers layers;
    ASSERT_TRUE(layers.LoadJson(R"({"layers": {"8": "Destructibles", "9": "Traffic", "10": "Debris"},
                                   "ignore": [["Debris", "Debris"], ["Traffic", "Destructibles"]]})",
                                "test"));
    EXPECT_EQ(layers.NameToLayer("Traffic"), 9);
    // The unknown name adds no bit, so the mask is 256 + 512 = 768.
    EXPECT_EQ(layers.GetMask({"Destructibles", "Traffic", "Unknown"}), (1u << 8) | (1u << 9));
    EXPECT_FALSE(layers.Collides(10, 10));
    EXPECT_FALSE(layers.Collides(8, 9));
    // The JSON lists this pair once, as Traffic then Destructibles, and it must hold in both
    // orders.
    EXPECT_FALSE(layers.Collides(9, 8));
    EXPECT_TRUE(layers.Collides(8, 10));
    EXPECT_EQ(layers.CollisionMask(9) & (1u << 8), 0u);
}

TEST(PhysicsLayers, BadContentWarnsAndKeepsWhatItCan) {
    LogCapture log;
    PhysicsLayers layers;
    EXPECT_FALSE(layers.LoadJson("{not json", "broken.json"));
    EXPECT_EQ(layers.NameToLayer("Default"), 0);
    // Bad entries are skipped one by one and loading still succeeds; only text that cannot be
    // parsed returns false.
    EXPECT_TRUE(layers.LoadJson(R"({"layers": {"40": "Far", "x": "Bad", "12": 5, "11": "Good"},
                                   "ignore": [["Good"], ["Good", "Missing"], ["Good", "Good"]]})",
                                "partial.json"));
    EXPECT_EQ(layers.NameToLayer("Good"), 11);
    EXPECT_EQ(layers.NameToLayer("Far"), -1);
    EXPECT_FALSE(layers.Collides(11, 11));
    // The broken text, three bad layer entries and two bad pairs make six faults, so five is a
    // lower bound.
    EXPECT_GE(log.Count(LogLevel::Warning), 5);
    EXPECT_TRUE(log.Contains("broken.json"));
}
