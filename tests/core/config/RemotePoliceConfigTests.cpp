/*
 * Checks when a remotely delivered police configuration may replace the designers' one, and how
 * star tables are read when they are too short. The remote text passes through the provider, which
 * parses it and requires an entry for each star level in the tables; only then does
 * ApplyRemotePoliceConfig overwrite the target. A refusal is logged and leaves the target as it
 * was. PoliceTableReader covers the other side, giving a usable entry even from a short or empty
 * table.
 */
#include "core/config/PoliceTableReader.h"
#include "core/config/RemotePoliceConfigProvider.h"
#include "host/log/Log.h"

#include <gtest/gtest.h>

namespace {

using namespace Kestrine;

// The tables have full length, and 9 and 7 differ from the record's default and the remote values,
// so a test can tell whose value it sees.
PoliceConfig Designers() {
    PoliceConfig config;
    config.wantedConfigsByStars.resize(PoliceStarLevels);
    config.wantedScoresByStar.resize(PoliceStarLevels);
    config.manVisorConfigsByStar.resize(PoliceStarLevels);
    config.carVisorConfigsByStar.resize(PoliceStarLevels);
    config.arrestTime = 9;
    config.moneyPenalty = 7;
    return config;
}

// Completeness is about the number of entries, so empty objects count towards the four. arrestTime
// is left out so that a test can see what an absent member becomes.
const char* CompleteRemote = R"({
  "wantedConfigsByStars": [{"score": 0}, {"score": 100, "resetTime": 12}, {"score": 300}, {"score": 700}],
  "wantedScoresByStar": [{"npcKill": {"score": 10}}, {"npcKill": {"score": 20, "radius": 5}}, {}, {}],
  "manVisorConfigsByStar": [{"radius": 8, "angle": 40}, {"radius": 10, "angle": 45}, {}, {}],
  "carVisorConfigsByStar": [{"radius": 12, "angle": 30}, {"radius": 14, "angle": 35}, {}, {}],
  "moneyPenalty": 250
})";

TEST(RemotePoliceConfig, ReplacesOnlyWhenItParsesAndIsComplete) {
    struct Case {
        const char* name;
        std::string remote;
        bool replaced;
        const char* logged; // nullptr: nothing logged
    };
    // When several tables are short, as in "three entries each", the message names
    // wantedConfigsByStars. The cone table case fills the other tables so that its own name is the
    // one reported.
    const Case cases[] = {
        {"nothing delivered", "", false, nullptr},
        {"not JSON", "{\"moneyPenalty\": ", false, "Remote police config ignored"},
        {"wrong kind", R"({"wantedConfigsByStars": 3})", false, "wantedConfigsByStars"},
        {"no tables", R"({"moneyPenalty": 5})", false, "wantedConfigsByStars has 0 entries for 4 star levels"},
        {"only arrestTime", R"({"arrestTime": 5})", false, "wantedConfigsByStars has 0 entries"},
        {"three entries each", R"({"wantedConfigsByStars": [{}, {}, {}], "wantedScoresByStar": [{}, {}, {}],
                                  "manVisorConfigsByStar": [{}, {}, {}], "carVisorConfigsByStar": [{}, {}, {}]})",
         false, "wantedConfigsByStars has 3 entries for 4 star levels"},
        {"one short cone table", R"({"wantedConfigsByStars": [{}, {}, {}, {}],
                           "wantedScoresByStar": [{}, {}, {}, {}], "manVisorConfigsByStar": [{}, {}, {}],
                           "carVisorConfigsByStar": [{}, {}, {}, {}]})",
         false, "manVisorConfigsByStar has 3 entries for 4 star levels"},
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
        // A refused configuration must not leak in part: "only arrestTime" would otherwise leave 5
        // here in place of 9.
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
    // Pulls into an untouched record, so the 250 has to come from the provider and not from the
    // earlier replacement.
    EXPECT_TRUE(provider.TryPullRemoteData(again));
    EXPECT_EQ(again.moneyPenalty, 250);
}

TEST(RemotePoliceConfig, AProviderThatFoundNothingReadsAgain) {
    RemotePoliceConfigProvider provider(R"({"arrestTime": 5})");
    Host::LogCapture log;
    PoliceConfig config;
    EXPECT_FALSE(provider.TryPullRemoteData(config));
    EXPECT_FALSE(provider.TryPullRemoteData(config));
    const auto first = log.Text().find("Remote police config ignored");
    ASSERT_NE(first, std::string::npos);
    // The search starts just past the first message, so a hit proves a second one: the failed
    // result was not cached and the text was read again.
    EXPECT_NE(log.Text().find("Remote police config ignored", first + 1), std::string::npos) << log.Text();
}

TEST(PoliceTableReader, ReadsPastAShortTableTakeItsLastEntryWithOneErrorPerTable) {
    PoliceConfig config;
    config.wantedConfigsByStars = {WantedConfig{0}, WantedConfig{100}};
    config.carVisorConfigsByStar = {VisorConfig{12, 30}};
    // One reader serves the whole test because it remembers which tables it has already reported.
    PoliceTableReader reader;
    Host::LogCapture log;
    struct Case {
        int stars;
        int score; // of the wanted entry read
    };
    // Levels 2 and 3 are past the two entries and take the last one, 100. Level 3 comes before 2,
    // so the table's single message names 3. Level -1 takes entry 0 without an error, or that
    // message would name it instead.
    for (const Case c : {Case{-1, 0}, Case{0, 0}, Case{1, 100}, Case{3, 100}, Case{2, 100}, Case{3, 100}}) {
        SCOPED_TRACE(c.stars);
        EXPECT_EQ(reader.Wanted(config, c.stars).score, c.score);
    }
    EXPECT_EQ(reader.CarVisor(config, 3).radius, 12);
    EXPECT_EQ(reader.ManVisor(config, 3).radius, 0); // empty: a blank entry
    EXPECT_EQ(reader.Scores(config, 2).npcKill.score, 0);
    EXPECT_EQ(reader.ManVisor(config, 0).angle, 0);
    // One error for each of the four tables, although the wanted table was overrun three times and
    // the man visor table read twice while empty.
    EXPECT_EQ(log.Count(Host::LogLevel::Error), 4) << log.Text();
    EXPECT_TRUE(log.Contains("wantedConfigsByStars has no entry for star level 3 (2 entries)")) << log.Text();
}

} // namespace
