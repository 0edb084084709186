/*
 * Checks configuration records built in memory, mostly at the edges: values never set, indexes
 * outside a table and inputs beyond a curve's bounds. No content is loaded, so the results depend
 * on the records' own defaults and lookup code. The level table is validated before it is read, as
 * validation gives an empty table its one entry.
 */
#include "core/config/GameConfig.h"
#include "core/data/PlayerService.h"
#include "core/restrictions/PlayerLevelRestriction.h"
#include "host/log/Log.h"

#include <gtest/gtest.h>

namespace {

using namespace Kestrine;

TEST(ConfigDefaults, GunCategoryColourIsLookedUpOnlyInsideTheTable) {
    GameConfig config;
    // The category value is the index: Cold is 0 and Light is 1, so Heavy falls outside these two
    // entries.
    config.gunCategoryColors = {Host::Color(1, 0, 0, 1), Host::Color(0, 1, 0, 1)};
    const GunConfig unset; // category None: -1
    EXPECT_EQ(config.GunCategoryColor(unset.category), std::nullopt);
    EXPECT_EQ(config.GunCategoryColor(GunCategory::Cold), config.gunCategoryColors[0]);
    EXPECT_EQ(config.GunCategoryColor(GunCategory::Light), config.gunCategoryColors[1]);
    EXPECT_EQ(config.GunCategoryColor(GunCategory::Heavy), std::nullopt); // past a short table
    EXPECT_EQ(config.GunCategoryColor(static_cast<GunCategory>(-7)), std::nullopt);
}

TEST(ConfigDefaults, ANewWeaponIsUnlockedFromTheFirstLevel) {
    PlayerSaveData record;
    PlayerService service(record);
    const PlayerLevelRestriction::Processor processor(service);
    const GunConfig gun;
    EXPECT_TRUE(processor.IsPasses(gun.levelRestriction));
}

TEST(ConfigDefaults, DoubleCurveBlendsBetweenItsCurves) {
    const DoubleCurveEvaulator steering(Host::Curve::Constant(0, 10, 1), Host::Curve::Linear(0, 2, 10, 4), 0, 100);
    EXPECT_FLOAT_EQ(steering.Evaulate(5, 0), 1);
    // At 5 the lower curve gives 1 and the upper one 3. 50 is half of 0 to 100, so the blend is 1
    // + 0.5 x 2 = 2.
    EXPECT_FLOAT_EQ(steering.Evaulate(5, 50), 2);  // halfway to 3
    EXPECT_FLOAT_EQ(steering.Evaulate(5, 500), 3); // clamped
    // Bounds of 3 and 3 leave no range to divide by when working out the blend.
    const DoubleCurveEvaulator flat(Host::Curve::Constant(0, 1, 1), Host::Curve::Constant(0, 1, 5), 3, 3);
    EXPECT_FLOAT_EQ(flat.Evaulate(0.5f, 99), 1); // equal bounds: the lower curve
}

} // namespace

TEST(PlayerConfigLevels, EmptyTableGetsOneDefaultAndSavedLevelsAreClamped) {
    Kestrine::PlayerConfig config;
    {
        Host::LogCapture log;
        config.ValidateLevels();
        EXPECT_TRUE(log.Contains("level table is empty"));
    }
    ASSERT_EQ(config.levelDatas.size(), 1u);

    config.levelDatas = {{100}, {250}, {400}};
    config.ValidateLevels();
    EXPECT_EQ(config.levelDatas.size(), 3u);
    struct Case {
        int level;
        int requiredExp;
    };
    // Level -1 is read as entry 0, and level 9 as the last entry, 2, which needs 400.
    for (Case c : {Case{-1, 100}, Case{0, 100}, Case{2, 400}, Case{9, 400}})
        EXPECT_EQ(config.LevelDataAt(c.level).requiredExp, c.requiredExp) << "level " << c.level;
}
