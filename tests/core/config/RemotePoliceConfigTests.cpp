#include "core/config/RemotePoliceConfigProvider.h"
#include "host/log/Log.h"

#include <gtest/gtest.h>

namespace {

using namespace Kestrine;

PoliceConfig Designers() {
    PoliceConfig config;
    config.wantedConfigsByStars.resize(2);
    config.wantedScoresByStar.resize(2);
    config.manVisorConfigsByStar.resize(2);
    config.carVisorConfigsByStar.resize(2);
    config.arrestTime = 9;
    config.moneyPenalty = 7;
    return config;
}

const char* CompleteRemote = R"({
  "wantedConfigsByStars": [{"score": 0}, {"score": 100, "resetTime": 12}],
  "wantedScoresByStar": [{"npcKill": {"score": 10}}, {"npcKill": {"score": 20, "radius": 5}}],
  "manVisorConfigsByStar": [{"radius": 8, "angle": 40}, {"radius": 10, "angle": 45}],
  "carVisorConfigsByStar": [{"radius": 12, "angle": 30}, {"radius": 14, "angle": 35}],
  "moneyPenalty": 250
})";

TEST(RemotePoliceConfig, ReplacesOnlyWhenItParsesAndIsComplete) {
    struct Case {
        const char* name;
        std::string remote;
        bool replaced;
        const char* logged; // nullptr: nothing logged
    };
    const Case cases[] = {
        {"nothing delivered", "", false, nullptr},
        {"not JSON", "{\"moneyPenalty\": ", false, "Remote police config ignored"},
        {"wrong kind", R"({"wantedConfigsByStars": 3})", false, "wantedConfigsByStars"},
        {"no tables", R"({"moneyPenalty": 5})", false, "wantedConfigsByStars is empty"},
        {"short table", R"({"wantedConfigsByStars": [{}, {}], "wantedScoresByStar": [{}, {}],
                           "manVisorConfigsByStar": [{}], "carVisorConfigsByStar": [{}, {}]})",
         false, "manVisorConfigsByStar has 1 entries for 2 star levels"},
        {"complete", CompleteRemote, true, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PoliceConfig config = Designers();
        RemotePoliceConfigProvider provider(c.remote);
        Host::LogCapture log;
        EXPECT_EQ(ApplyRemotePoliceConfig(provider, config), c.replaced);
        if (c.logged)
            EXPECT_TRUE(log.Contains(c.logged)) << log.Text();
        else
            EXPECT_EQ(log.Text(), "");
        if (!c.replaced) {
            EXPECT_EQ(config.arrestTime, 9);
            EXPECT_EQ(config.moneyPenalty, 7);
        }
    }
}

TEST(RemotePoliceConfig, AReplacementIsWholeWithNewRecordDefaults) {
    PoliceConfig config = Designers();
    RemotePoliceConfigProvider provider(CompleteRemote);
    ASSERT_TRUE(ApplyRemotePoliceConfig(provider, config));
    EXPECT_EQ(config.moneyPenalty, 250);
    EXPECT_EQ(config.arrestTime, 3); // absent: the new record's default, not the designers' 9
    EXPECT_EQ(config.wantedConfigsByStars[1].resetTime, 12);
    EXPECT_EQ(config.wantedScoresByStar[1].npcKill.radius, 5);
    EXPECT_EQ(config.carVisorConfigsByStar[0].angle, 30);

    PoliceConfig again; // the provider keeps what it read
    EXPECT_TRUE(provider.TryPullRemoteData(again));
    EXPECT_EQ(again.moneyPenalty, 250);
}

} // namespace
