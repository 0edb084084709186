/*
 * Loads configuration records from JSON and compares them with what was written and with the
 * records' own defaults. Two tests write files into a temporary content folder, while the last
 * reads the folder the game ships with. GameConfig holds only paths to its guns, so a gun takes a
 * second load through the same Resources. The log is captured before loading, because reported
 * problems are part of the result. Files are written with the .json ending, but assets are asked
 * for without it.
 */
#include "core/config/GameConfig.h"
#include "core/config/RemotePoliceConfigProvider.h"
#include "host/content/Resources.h"
#include "host/log/Log.h"
#include "host/scene/Engine.h"

#include "tests/support/TempContent.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;
using namespace Kestrine;

class ConfigContentTest : public testing::Test {
protected:
    // The path is relative to the temporary content root and includes the file ending.
    void Write(const std::string& path, const std::string& text) { _content.Write(path, text); }

    // Has to be declared before _root, whose initialiser asks it for the folder.
    ContentTest::TempContent _content;
    fs::path _root = _content.Root();
    Host::Engine _engine;
    Host::BehaviourRegistry _registry;
};

TEST_F(ConfigContentTest, DesignerValuesOverDefaultsAndBadMembersKeepTheirValue) {
    // Mixes members that are given, left out and of the wrong kind: carFireTime is a string where
    // a number belongs. One bad member must not spoil the rest of the file.
    Write("Configs/GameConfig.json", R"({
      "unitSpeed": 12,
      "availableGuns": ["Configs/Guns/Pistol"],
      "speedFractureRadius": {"MinTime": 1, "MaxTime": 3, "LeftValue": 0.5, "RightValue": 2},
      "gunDamageDistribution": [{"time": 0, "value": 0}, {"time": 1, "value": 1, "inTangent": 1}],
      "fractureObjectsMassMinMax": [2, 4],
      "playerConfig": {"levelDatas": [{"requiredExp": 100}, {"requiredExp": 250, "npcHpMult": 1.5}],
                       "npcAttackInteractionMode": "SelectMeleeWeaponIfHands"},
      "policeConfig": {"moneyPenalty": 150},
      "carFireTime": "long"
    })");
    Write("Configs/Guns/Pistol.json", R"({"category": "Light", "gunClipSize": 12, "levelRestriction": {"level": 2}})");
    Host::Resources resources(_engine.GetScene(), Host::ContentRoot(_root), _registry);
    Host::LogCapture log;

    const auto config = resources.LoadConfig<GameConfig>(GameConfig::AssetPath);
    ASSERT_NE(config, nullptr);
    EXPECT_EQ(config->unitSpeed, 12);
    EXPECT_EQ(config->carFireTime, 3); // a bad member is reported and keeps its default
    EXPECT_TRUE(log.Contains("carFireTime"));
    // Not named in the file, so this is the record's default.
    EXPECT_EQ(config->explosionTorque, 500);
    // Time 2 is halfway between 1 and 3, so the value is halfway between 0.5 and 2: 0.5 + 0.5 x
    // 1.5 = 1.25.
    EXPECT_FLOAT_EQ(config->speedFractureRadius.Evaluate(2), 1.25f);
    EXPECT_FLOAT_EQ(config->gunDamageDistribution.Evaluate(1), 1);
    EXPECT_EQ(config->fractureObjectsMassMinMax, Host::Vector2(2, 4));
    ASSERT_EQ(config->playerConfig.levelDatas.size(), 2u);
    EXPECT_EQ(config->playerConfig.levelDatas[1].requiredExp, 250);
    EXPECT_EQ(config->playerConfig.npcAttackInteractionMode, EAttackInteractionMode::SelectMeleeWeaponIfHands);
    // Defaults also survive inside a nested record of which the file gives only some members.
    EXPECT_EQ(config->playerConfig.levelUpWindowDelay, 1.2f);
    EXPECT_EQ(config->policeConfig.moneyPenalty, 150);
    EXPECT_EQ(config->policeConfig.arrestTime, 3);

    // Must hold before entry 0 is used to find the pistol.
    ASSERT_EQ(config->availableGuns.size(), 1u);
    const auto pistol = resources.LoadConfig<GunConfig>(config->availableGuns[0].path);
    ASSERT_NE(pistol, nullptr);
    EXPECT_EQ(pistol->category, GunCategory::Light);
    EXPECT_EQ(pistol->gunClipSize, 12);
    EXPECT_EQ(pistol->levelRestriction.level, 2);
    EXPECT_EQ(pistol->bulletDelay, 0.25f);
    EXPECT_EQ(resources.LoadConfig<GunConfig>(config->availableGuns[0].path), pistol); // one asset per path
}

// A file that names nothing leaves every member at the record's own
// default: loading never zeroes what the designer did not write.
TEST_F(ConfigContentTest, AnEmptyFileLoadsTheRecordsDefaults) {
    Write("Configs/GameConfig.json", "{}");
    Write("Configs/Guns/Empty.json", "{}");
    Host::Resources resources(_engine.GetScene(), Host::ContentRoot(_root), _registry);
    Host::LogCapture log;
    const auto config = resources.LoadConfig<GameConfig>(GameConfig::AssetPath);
    ASSERT_NE(config, nullptr);
    // Comparing with a freshly built record, not with literals, keeps the test valid when a
    // default is changed.
    const GameConfig defaults;
    EXPECT_EQ(config->unitSpeed, defaults.unitSpeed);
    EXPECT_EQ(config->explosionTorque, defaults.explosionTorque);
    EXPECT_EQ(config->carSmokePercentage, defaults.carSmokePercentage);
    EXPECT_EQ(config->fractureObjectsMassMinMax, defaults.fractureObjectsMassMinMax);
    EXPECT_EQ(config->cameraRotationEnabled, defaults.cameraRotationEnabled);
    EXPECT_EQ(config->playerConfig.levelUpWindowDelay, defaults.playerConfig.levelUpWindowDelay);
    EXPECT_EQ(config->policeConfig.moneyPenalty, defaults.policeConfig.moneyPenalty);
    EXPECT_EQ(config->policeConfig.arrestChance, defaults.policeConfig.arrestChance);
    EXPECT_NE(config->unitSpeed, 0); // the defaults are real values, not zeroes
    EXPECT_NE(config->policeConfig.arrestChance, 0.0f);

    const auto gun = resources.LoadConfig<GunConfig>("Configs/Guns/Empty");
    ASSERT_NE(gun, nullptr);
    const GunConfig gunDefaults;
    EXPECT_EQ(gun->rangeWeapon, gunDefaults.rangeWeapon);
    EXPECT_EQ(gun->bulletDelay, gunDefaults.bulletDelay);
    EXPECT_EQ(gun->haptic, gunDefaults.haptic);
    EXPECT_EQ(gun->category, GunCategory::None); // no colour from the category table
    // None is not an index into the colour table, so the lookup yields no value instead of reading
    // outside it.
    EXPECT_EQ(config->GunCategoryColor(gun->category), std::nullopt);
    // Leaving members out is normal and must not be reported, unlike a member of the wrong kind.
    EXPECT_EQ(log.Count(Host::LogLevel::Warning) + log.Count(Host::LogLevel::Error), 0) << log.Text();
}

TEST_F(ConfigContentTest, TheShippedGameConfigurationLoadsCleanly) {
    Host::Resources resources(_engine.GetScene(), Host::ContentRoot(KESTRINE_CONTENT_DIR), _registry);
    Host::LogCapture log;
    const auto config = resources.LoadConfig<GameConfig>(GameConfig::AssetPath);
    ASSERT_NE(config, nullptr);
    EXPECT_FALSE(config->playerConfig.levelDatas.empty());
    // The function returns the reason as text, so an empty string means the police tables are
    // complete.
    EXPECT_EQ(RemotePoliceConfigProvider::WhyIncomplete(config->policeConfig), "");
    // Follows every listed path, since a configuration can load well and still name a gun that
    // does not exist.
    for (const auto& gun : config->availableGuns)
        EXPECT_NE(resources.LoadConfig<GunConfig>(gun.path), nullptr) << gun.path;
    EXPECT_NE(resources.LoadConfig<GunConfig>(config->playerConfig.defaultGunConfig.path), nullptr);
    // Comes last so that it also covers messages from loading the guns.
    EXPECT_EQ(log.Count(Host::LogLevel::Warning) + log.Count(Host::LogLevel::Error), 0) << log.Text();
}

} // namespace
