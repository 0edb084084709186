/*
 * Checks the exact events the analytics tracker sends for quests, tasks, deaths and income, and
 * the play time it saves. The fixture joins the tracker to a scripted kit, a record in its own
 * store and a clock that moves only when a test changes it. Tests call the tracker in the order of
 * a play session, because its counters and timers depend on which quest and task were started
 * before. The results are read back from the kit's events or from the saved record.
 */
#include "services/AnalyticsTracker.h"

#include "core/data/PlayerDataProvider.h"
#include "host/kit/ScriptedOmbrix.h"
#include "host/prefs/Prefs.h"
#include "host/scene/Engine.h"
#include "services/AnalyticsPlayerData.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

namespace Kestrine {
namespace {

// The tracker over a scripted kit, its own saved record and a clock the test turns.
struct Tracked {
    std::unique_ptr<Host::Prefs> store = Host::Prefs::Open(":memory:");
    std::unique_ptr<PlayerDataProvider> records = std::make_unique<PlayerDataProvider>(
        *store, std::vector<PlayerDataProvider::RecordClass>{
                    {typeid(AnalyticsPlayerData), [] { return std::make_unique<AnalyticsPlayerData>(); }}});
    // Refers to an object owned by the records above, so it must be declared after them and before
    // the tracker that takes its address.
    AnalyticsPlayerData& record = records->GetPlayerDataByType<AnalyticsPlayerData>();
    Host::ScriptedOmbrix kit;
    double now = 1.7e9; // a wall clock reading
    // The clock captures this object's address, so a Tracked must stay where it was built.
    AnalyticsTracker tracker{kit, &record, nullptr, [this] { return now; }};

    // The kit's lines with the sequence number left out.
    std::vector<std::string> Lines() const {
        std::vector<std::string> lines;
        for (const auto& event : kit.Events()) {
            // Parsing and dumping again sorts the outer keys by name, which is why the expected
            // lines are alphabetical. Nested payloads are strings and keep the order in which they
            // were written.
            auto json = nlohmann::json::parse(event.json);
            json.erase("seq");
            lines.push_back(json.dump());
        }
        return lines;
    }
};

TEST(AnalyticsTracker, AQuestFunnelSendsItsGoldenEvents) {
    Tracked t;
    t.tracker.TrackQuestStart({"q_intro"});
    t.tracker.TrackTaskStart("Get the car", 0);
    t.tracker.TrackWeapon("Pistol");
    t.tracker.TrackKill();
    t.now += 30.4;
    t.tracker.TrackQuestFail({EQuestFailReason::PlayerDeath});
    t.tracker.TrackQuestStart({"q_intro"});
    t.tracker.TrackTaskStart("Get the car", 0);
    t.now += 20.0;
    // The task keeps its counters and its time across the failed attempt: it reports one kill, one
    // theft and 30.4 + 20 = 50.4 s, sent as 50. The quest starts afresh, with no kills and 20 s,
    // but still names the weapon.
    t.tracker.TrackCarTheft(); // counted in the retried task too
    t.tracker.TrackTaskComplete("Get the car", 0);
    t.tracker.TrackCurrentQuestComplete();
    t.tracker.TrackCurrentQuestAccomplish({0});
    // Accomplishing the first quest raised the completed count to 1, so this one starts as level
    // 2; the retry above stayed at level 1.
    t.tracker.TrackQuestStart({"q_next"});

    const std::vector<std::string> expected = {
        R"({"extra":"","kind":"level_started","level":1,"score":0,"tag":"Level_1_q_intro"})",
        R"({"extra":"{\"Reason\":1,\"player_deaths\":0,\"weapon\":\"Pistol\",\"cars_destroyed\":0,\"npc_kills\":1,\"cars_theft\":0,\"objects_robbed\":0}","kind":"level_failed","level":1,"score":0,"tag":"Level_1_q_intro"})",
        R"({"extra":"","kind":"level_started","level":1,"score":0,"tag":"Level_1_q_intro"})",
        R"({"data":"{\"quest\":\"q_intro\",\"task\":\"Get the car\",\"index\":0,\"player_deaths\":0,\"weapon\":\"Pistol\",\"cars_destroyed\":0,\"npc_kills\":1,\"cars_theft\":1,\"objects_robbed\":0}","kind":"event_numbers","name":"task_completed","number1":50.0,"number2":0.0})",
        R"({"kind":"tag_event","name":"quest_completed","number1":20.0,"number2":0.0,"string1":"","string2":"","tag":"Level_1_q_intro"})",
        R"({"extra":"{\"attempts\":0,\"player_deaths\":0,\"weapon\":\"Pistol\",\"cars_destroyed\":0,\"npc_kills\":0,\"cars_theft\":1,\"objects_robbed\":0}","kind":"level_completed","level":1,"score":0,"tag":"Level_1_q_intro"})",
        R"({"extra":"","kind":"level_started","level":2,"score":0,"tag":"Level_2_q_next"})",
    };
    EXPECT_EQ(t.Lines(), expected);
    EXPECT_EQ(t.record.CompletedQuestsCount(), 1);
}

TEST(AnalyticsTracker, DeathsCountersAndPassThroughCalls) {
    Tracked t;
    t.tracker.TrackQuestStart({"q"});
    t.now += 12.9;
    // Coordinates round up, -3.2 to -3 and 7.01 to 8, while the 12.9 s since the quest began are
    // cut to 12.
    t.tracker.TrackPlayerDeath(-3.2f, 7.01f, 6);
    t.tracker.TrackSoftIncome(50, 150, "rob_object");
    // A null placement is sent as JSON null, unlike the empty string in the next call, which stays
    // an empty string.
    t.tracker.TrackSoftOutcome(20, 130, nullptr);
    t.tracker.TrackRewardedOffer("ad_rewarded_resurrect", "");
    t.tracker.TrackTutorialStep("open");
    t.tracker.TrackApplicationLoad();
    const std::vector<std::string> expected = {
        R"({"extra":"","kind":"level_started","level":1,"score":0,"tag":"Level_1_q"})",
        R"({"data":"{\"x\":-3,\"y\":8,\"t\":12,\"reason\":6}","kind":"custom_event","name":"player_died"})",
        R"({"amount":50,"kind":"soft_income","placement":"rob_object","total":150})",
        R"({"amount":20,"kind":"soft_outcome","placement":null,"total":130})",
        R"({"extra":"","kind":"rewarded_offer","placement":"ad_rewarded_resurrect"})",
        R"({"kind":"tutorial_step","step":"open","tutorial":"equipment_cards"})",
        R"({"kind":"application_loaded"})",
    };
    EXPECT_EQ(t.Lines(), expected);
}

TEST(AnalyticsTracker, ANewRecordsClockStartsNowAndCountersBetweenTasksReachTheQuestOnly) {
    Tracked t;
    t.tracker.TrackQuestStart({"q"});
    t.tracker.TrackTaskStart("A", 0);
    t.tracker.TrackQuestFail({EQuestFailReason::None});
    // The task's counters start again with the next task start, so this robbery must not show up
    // in its payload.
    t.tracker.TrackObjectRob(); // no task started since the failure
    t.tracker.TrackTaskStart("A", 0);
    t.now += 5.0;
    t.tracker.TrackTaskComplete("A", 0);
    const auto payload =
        nlohmann::json::parse(nlohmann::json::parse(t.kit.Events().back().json)["data"].get<std::string>());
    EXPECT_EQ(payload["objects_robbed"], 0);
    // Only the 5 s since the task began are counted. A start time left at zero would have given
    // the whole clock reading, about 1.7e9.
    EXPECT_EQ(nlohmann::json::parse(t.kit.Events().back().json)["number1"], 5.0);
}

TEST(AnalyticsTracker, PlayTimeIsSavedOnceAtQuit) {
    Tracked t;
    Host::Engine engine;
    // A second tracker on the same kit and record, this time given an engine so that the engine's
    // shutdown can reach it.
    AnalyticsTracker tracker{t.kit, &t.record, &engine, [&t] { return t.now; }};
    tracker.Initialize();
    t.now += 90.0;
    tracker.TrackAppQuit();
    t.now += 10.0;
    // Tracking the quit again here would add the extra 10 s and make the total 100.
    engine.Shutdown(); // the quit hook: already tracked
    EXPECT_DOUBLE_EQ(t.record.Data().TotalGameTime, 90.0);
    // Looks in the store itself, since the record in memory would hold the total even if it had
    // never been written.
    EXPECT_NE(t.store->GetString("PlayerData_AnalyticsPlayerData").find("90"), std::string::npos);
}

} // namespace
} // namespace Kestrine
