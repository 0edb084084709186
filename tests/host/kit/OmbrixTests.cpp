/*
 * Tests Ombrix, a local kit that simulates start-up delay, remote settings, analytics and ads. Its
 * clock moves when Tick is called, so delays are tested without waiting. Settings choose how ads
 * behave, by kind or by placement, and can be changed on a running kit. Remote settings are
 * delivered once the kit is initialised, which happens in the constructor when no delay is set.
 * Bad input is logged and leaves defaults behind, so most checks pair a log message or an error
 * with the values that remain.
 */
#include "host/kit/Ombrix.h"

#include "host/log/Log.h"

#include "tests/support/TempContent.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Host::Ombrix;

// One folder for the process, removed when it exits.
fs::path TempFile(const std::string& name) {
    // The tests share this folder, so a file left by one is seen by the next that uses its name.
    static const ContentTest::TempContent folder;
    return folder.Outside() / name;
}

// The stream is a temporary that closes at the end of the statement, so the text is on file when
// the call returns.
void WriteFile(const fs::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

TEST(OmbrixTest, InitialisesAfterDelayOrNever) {
    Ombrix::Settings settings;
    settings.initDelaySeconds = 0.5;
    Ombrix delayed(settings);
    EXPECT_FALSE(delayed.IsInitialized());
    delayed.Tick(0.25);
    EXPECT_FALSE(delayed.IsInitialized());
    // 0.25 + 0.25 is exactly 0.5, so reaching the delay is enough; it need not be passed.
    delayed.Tick(0.25);
    EXPECT_TRUE(delayed.IsInitialized());

    // The delay of 0.5 is still set, so this shows that neverInitialize wins over it.
    settings.neverInitialize = true;
    Ombrix never(settings);
    for (int i = 0; i < 100; ++i) never.Tick(1.0);
    EXPECT_FALSE(never.IsInitialized());

    EXPECT_TRUE(Ombrix().IsInitialized());
}

TEST(OmbrixTest, RemoteSettingsDeliveredAtInitialisation) {
    fs::path file = TempFile("remote.json");
    WriteFile(file, R"({"camera": {"InputHeading": true, "Prefab": "RemoteCameras/A"},
                        "quests": "{\"Order\":[3,1]}", "ignoreCarAttack": 1, "unknown": 5})");
    Ombrix::Settings settings;
    settings.initDelaySeconds = 1.0;
    settings.remoteConfigPath = file.string();
    Ombrix kit(settings);
    EXPECT_TRUE(kit.GameConfig().camera.empty()); // nothing before the kit is ready
    kit.Tick(1.0);
    // An object is written back as compact JSON text, without the spaces of the file. A string
    // member, as quests below, is delivered as its content, without the outer quotes and escapes.
    EXPECT_EQ(kit.GameConfig().camera, R"({"InputHeading":true,"Prefab":"RemoteCameras/A"})");
    EXPECT_EQ(kit.GameConfig().quests, R"({"Order":[3,1]})");
    EXPECT_EQ(kit.GameConfig().ignoreCarAttack, 1);
    // Members the file lacks read as 0 or empty, and the unknown one is ignored.
    EXPECT_EQ(kit.GameConfig().goToAttackTargetEnabled, 0);
    EXPECT_TRUE(kit.GameConfig().police.empty());
    fs::remove(file);
}

TEST(OmbrixTest, BadOrMissingRemoteSettingsGiveAnEmptyRecord) {
    // 100000 open brackets inside one member, so the text is well formed but far too deep.
    std::string deep = R"({"camera": )";
    for (int i = 0; i < 100000; ++i) deep += "[";
    for (int i = 0; i < 100000; ++i) deep += "]";
    deep += "}";
    enum class Make { Nothing, Text, Folder, Huge };
    struct Case {
        Make make;
        std::string text;
        const char* logged;
    };
    const Case cases[] = {
        {Make::Nothing, "", "bad.json ignored: No such file or directory"},
        {Make::Folder, "", "bad.json ignored: is a directory"},
        {Make::Huge, "", "bad.json ignored: is larger than 1 MB"},
        {Make::Text, "{not json", "Remote settings from"},
        {Make::Text, "[1, 2]", "the root is not an object"},
        {Make::Text, deep, "nested deeper than 256 levels"}, // used to overflow the stack writing the entry back
    };
    for (const Case& c : cases) {
        fs::path file = TempFile("bad.json");
        // An earlier case may have left a folder under this name, which a plain remove would
        // refuse if it held anything.
        fs::remove_all(file);
        if (c.make == Make::Text) WriteFile(file, c.text);
        if (c.make == Make::Folder) fs::create_directory(file);
        if (c.make == Make::Huge) {
            WriteFile(file, "{}");
            // 62 MB is below the 64 MB that ReadInputFile allows by default, so the refusal has to
            // come from the kit's own limit of 1 MB.
            fs::resize_file(file, 62u * 1024u * 1024u); // sparse: used to take 1.3 GB to parse
        }
        // The capture must exist before the kit, because with no delay the file is read while the
        // kit is constructed.
        Host::LogCapture log;
        Ombrix::Settings settings;
        settings.remoteConfigPath = file.string();
        Ombrix kit(settings);
        EXPECT_TRUE(log.Contains(c.logged)) << log.Text();
        EXPECT_TRUE(kit.GameConfig().camera.empty());
        EXPECT_EQ(kit.GameConfig().ignoreCarAttack, 0);
        fs::remove_all(file);
    }
}

TEST(OmbrixTest, FlagsOutsideA32BitWholeNumberWarnAndReadAsZero) {
    struct Case {
        const char* value;
        int32_t read;
        bool warned;
    };
    // The lowest 32-bit value is accepted and 2147483648, one above the highest, is not. A null
    // counts as not set and gives 0 without a warning, while a fraction, a string or a boolean
    // warns.
    const Case cases[] = {
        {"1", 1, false},   {"0", 0, false},     {"-2147483648", INT32_MIN, false}, {"null", 0, false},
        {"1e20", 0, true}, {"1.5", 0, true},    {"2147483648", 0, true},           {"\"1\"", 0, true},
        {"true", 0, true}, {"-1e300", 0, true},
    };
    for (const Case& c : cases) {
        Host::LogCapture log;
        Ombrix kit;
        kit.SetRemoteConfigJson(std::string(R"({"ads": "x", "ignoreCarAttack": )") + c.value + "}");
        EXPECT_EQ(kit.GameConfig().ignoreCarAttack, c.read) << c.value;
        EXPECT_EQ(kit.GameConfig().ads, "x") << c.value; // the rest still applies
        EXPECT_EQ(log.Contains("member 'ignoreCarAttack'"), c.warned) << c.value << log.Text();
    }
}

TEST(OmbrixTest, AnalyticsAppendsJsonLines) {
    fs::path file = TempFile("analytics.jsonl");
    // The log is appended to, so an old file would add lines to the count.
    fs::remove(file);
    Ombrix::Settings settings;
    settings.analyticsLogPath = file.string();
    Ombrix kit(settings);
    kit.LevelStarted("Level_1_2", 3, 0, "");
    kit.CustomEvent("player_died", R"({"a":1})");
    kit.SoftIncome(5, 10, nullptr);
    kit.ApplicationLoaded();
    EXPECT_TRUE(kit.IsApplicationLoaded());

    // The kit is still alive here, so its lines must already have reached the file.
    std::ifstream in(file);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    ASSERT_EQ(lines.size(), 4u);
    // Members come out in alphabetical order and seq counts up from 1. The custom event's data is
    // stored as an escaped string, not as nested JSON, and a null placement is written as null.
    EXPECT_EQ(lines[0], R"({"extra":"","kind":"level_started","level":3,"score":0,"seq":1,"tag":"Level_1_2"})");
    EXPECT_EQ(lines[1], R"({"data":"{\"a\":1}","kind":"custom_event","name":"player_died","seq":2})");
    EXPECT_EQ(lines[2], R"({"amount":5,"kind":"soft_income","placement":null,"seq":3,"total":10})");
    ASSERT_EQ(kit.Events().size(), 4u);
    EXPECT_EQ(kit.Events()[3].kind, "application_loaded");
    fs::remove(file);
}

TEST(OmbrixTest, AdsFollowTheSimulatedOutcome) {
    Ombrix::Settings settings;
    settings.adDurationSeconds = 2.0;
    settings.rewardedOutcome = Host::AdOutcome::Skipped;
    Ombrix kit(settings);

    int rewardedCalls = 0;
    // Starts as true so that the false below can only come from the callback.
    bool earned = true;
    EXPECT_TRUE(kit.IsRewardedAvailable("ad_rewarded_resurrect"));
    EXPECT_TRUE(kit.ShowRewarded("ad_rewarded_resurrect", [&](bool e) { ++rewardedCalls, earned = e; }));
    EXPECT_TRUE(kit.IsAdShowing());
    kit.Tick(1.0);
    EXPECT_EQ(rewardedCalls, 0);
    // The second tick reaches the duration of 2 seconds, and the skipped ad calls back once with
    // no reward.
    kit.Tick(1.0);
    EXPECT_EQ(rewardedCalls, 1);
    EXPECT_FALSE(earned);

    // The settings are changed in place, and the next ad call already follows them.
    kit.GetSettings().interstitialReady = false;
    int closed = 0;
    EXPECT_FALSE(kit.IsInterstitialAvailable("ad_interstitial_by_time"));
    EXPECT_FALSE(kit.ShowInterstitial("ad_interstitial_by_time", [&] { ++closed; }));
    kit.Tick(5.0);
    EXPECT_EQ(closed, 0); // not shown: the kit never calls back

    kit.GetSettings().interstitialReady = true;
    // The ad is shown and the call returns true, yet no amount of time brings the callback.
    kit.GetSettings().interstitialOutcome = Host::AdOutcome::NeverCloses;
    EXPECT_TRUE(kit.ShowInterstitial("ad_interstitial_by_time", [&] { ++closed; }));
    kit.Tick(100.0);
    EXPECT_EQ(closed, 0);

    kit.GetSettings().rewardedReady = false;
    EXPECT_FALSE(kit.ShowRewarded("ad_rewarded_resurrect", [&](bool e) { ++rewardedCalls, earned = e; }));
    EXPECT_EQ(rewardedCalls, 1); // refused: no callback, the caller reports the failure
}

TEST(OmbrixTest, APlayerMayCloseAShowingAdBeforeItsDelay) {
    Ombrix::Settings settings;
    settings.adDurationSeconds = 10.0;
    settings.placements["ad_rewarded_resurrect"].outcome = Host::AdOutcome::Skipped;
    settings.placements["ad_interstitial_stuck"].outcome = Host::AdOutcome::NeverCloses;
    Ombrix kit(settings);
    std::vector<std::string> calls;
    // Closing this ad runs code that shows another, so the set of showing ads changes in the
    // middle of CloseShowingAd.
    ASSERT_TRUE(kit.ShowRewarded("ad_rewarded_resurrect", [&](bool earned) {
        calls.push_back(earned ? "earned" : "not earned");
        // The next ad shown from inside the callback is on screen.
        kit.ShowInterstitial("ad_interstitial_by_time", [&] { calls.push_back("closed"); });
    }));
    ASSERT_TRUE(kit.ShowInterstitial("ad_interstitial_stuck", [&] { calls.push_back("stuck closed"); }));
    kit.Tick(1.0);
    // Two ads can show at once, listed in the order they were shown. The one that never closes is
    // marked as not closable.
    const auto shown = kit.ShowingAds();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].placement, "ad_rewarded_resurrect");
    EXPECT_TRUE(shown[0].rewarded && shown[0].closable);
    EXPECT_EQ(shown[1].placement, "ad_interstitial_stuck");
    EXPECT_FALSE(shown[1].closable);

    EXPECT_TRUE(kit.CloseShowingAd());
    EXPECT_EQ(calls, (std::vector<std::string>{"not earned"}));
    ASSERT_EQ(kit.ShowingAds().size(), 2u); // the stuck one and the one just opened
    EXPECT_EQ(kit.ShowingAds()[1].placement, "ad_interstitial_by_time");
    // The clock goes from 1 to 10.5. The closed ad was due at 10; the one opened at 1 is due at 11
    // and is still showing.
    kit.Tick(9.5); // the closed one's delay passes: no second call
    EXPECT_EQ(calls, (std::vector<std::string>{"not earned"}));
    EXPECT_TRUE(kit.CloseShowingAd()); // passes over the stuck one
    EXPECT_EQ(calls, (std::vector<std::string>{"not earned", "closed"}));
    // The stuck ad is the one left, and it cannot be closed, so there is nothing to do and the
    // call returns false.
    EXPECT_FALSE(kit.CloseShowingAd());
    kit.Tick(100.0);
    EXPECT_EQ(calls.size(), 2u);
    EXPECT_EQ(kit.ShowingAds().size(), 1u);
}

TEST(OmbrixTest, AdsUnavailableBeforeInitialisation) {
    Ombrix::Settings settings;
    // The ads themselves are ready by default, so it is the missing initialisation that makes them
    // unavailable.
    settings.neverInitialize = true;
    Ombrix kit(settings);
    EXPECT_FALSE(kit.IsRewardedAvailable("ad_rewarded_resurrect"));
    EXPECT_FALSE(kit.IsInterstitialAvailable("ad_interstitial_by_time"));
}

} // namespace

namespace {

TEST(OmbrixTest, PlacementsOverrideTheirKind) {
    Ombrix::Settings settings;
    settings.adDurationSeconds = 1.0;
    // The three values are availability, outcome and delay in seconds.
    settings.placements["ad_rewarded_pay_police"] = {true, Host::AdOutcome::Skipped, 0.0};
    settings.placements["ad_rewarded_resurrect"] = {true, Host::AdOutcome::Refused, -1.0};
    settings.placements["ad_interstitial_by_time"] = {false, Host::AdOutcome::Completed, -1.0};
    Ombrix kit(settings);

    int calls = 0;
    bool earned = true;
    EXPECT_TRUE(kit.ShowRewarded("ad_rewarded_pay_police", [&](bool e) { ++calls, earned = e; }));
    EXPECT_EQ(calls, 1); // its own delay of 0 closes inside the call
    EXPECT_FALSE(earned);
    // An outcome of Refused makes the placement unavailable even though its availability is set to
    // true.
    EXPECT_FALSE(kit.IsRewardedAvailable("ad_rewarded_resurrect"));
    EXPECT_FALSE(kit.ShowRewarded("ad_rewarded_resurrect", [&](bool) { ++calls; }));
    EXPECT_FALSE(kit.IsInterstitialAvailable("ad_interstitial_by_time"));
    // This placement has no entry of its own, so the outcome and the delay are those of rewarded
    // ads in general.
    EXPECT_TRUE(kit.ShowRewarded("ad_rewarded_skip_quest", [&](bool e) { ++calls, earned = e; }));
    kit.Tick(1.0); // the kind's duration
    EXPECT_EQ(calls, 2);
    EXPECT_TRUE(earned);
}

TEST(OmbrixTest, LocalKitSettingsFile) {
    const fs::path path = TempFile("local-kit.json");
    WriteFile(path, R"({"initDelaySeconds": 2, "adDurationSeconds": 1.5,
        "interstitial": {"available": false},
        "rewarded": {"result": "never_closes"},
        "placements": {"ad_rewarded_resurrect": {"result": "skipped", "delaySeconds": 3},
                       "ad_rewarded_pay_police": {"result": "sometimes", "available": "yes"}}})");
    std::string error;
    // The second argument holds the settings to start from; members absent from the file keep its
    // values.
    auto settings = Ombrix::LoadSettings(path.string(), {}, error);
    ASSERT_TRUE(settings) << error;
    EXPECT_EQ(settings->initDelaySeconds, 2.0);
    EXPECT_EQ(settings->adDurationSeconds, 1.5);
    EXPECT_FALSE(settings->interstitialReady);
    EXPECT_EQ(settings->rewardedOutcome, Host::AdOutcome::NeverCloses);
    EXPECT_EQ(settings->placements.at("ad_rewarded_resurrect").outcome, Host::AdOutcome::Skipped);
    EXPECT_EQ(settings->placements.at("ad_rewarded_resurrect").delaySeconds, 3.0);
    // Bad members keep their defaults.
    EXPECT_TRUE(settings->placements.at("ad_rewarded_pay_police").available);
    EXPECT_EQ(settings->placements.at("ad_rewarded_pay_police").outcome, Host::AdOutcome::Completed);

    // A wrong member is tolerated, but a root that is no object, broken JSON or an empty file
    // fails the whole load and gives a reason.
    for (const char* bad : {"[1]", "{", ""}) {
        WriteFile(path, bad);
        EXPECT_FALSE(Ombrix::LoadSettings(path.string(), {}, error)) << bad;
        EXPECT_FALSE(error.empty());
    }
    EXPECT_FALSE(Ombrix::LoadSettings((path.parent_path() / "missing.json").string(), {}, error));
}

} // namespace
