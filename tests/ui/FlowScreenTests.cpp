// The game-over, quest-failed and level-flow screens on their content
// templates, opened as the game opens them.
#include "characters/shared/CharacterComps.h"
#include "core/events/GameEvents.h"
#include "host/kit/ScriptedOmbrix.h"
#include "tests/ui/HudFixture.h"
#include "ui/GameEventsUIProcessor.h"
#include "ui/UIButtonPointerDownClick.h"
#include "ui/windows/GameOverScreenUIWindow.h"
#include "ui/windows/GamePlayScreenUIWindow.h"
#include "ui/windows/GamePlayUIWindow.h"
#include "ui/windows/QuestFailedScreenUIWindow.h"
#include "ui/windows/StartScreenUIWindow.h"

#include <vector>

namespace {

using namespace Kestrine;
using Kestrine::Testing::HudFixture;

// Opens the flow screens over the HUD fixture, either directly or by raising the event that calls
// for them, and presses their buttons. A press that succeeds leaves a RespawnPlayerComp in the
// world and brings the gameplay window back. No system here consumes those requests, so they pile
// up: Respawns lists them, and tests that loop delete them before each pass. Advertisements are
// answered by the scripted kit, whose answer must be queued before the click that asks for it.
class FlowScreenTest : public HudFixture {
protected:
    void SetUp() override {
        // Comes first: it clears and refills the service locator and creates the window provider,
        // while the processor is given nothing by argument.
        HudFixture::SetUp();
        processor.Initialize();
    }
    // Comparing the whole list with a single-element vector checks both the kind of respawn and
    // that there was just one.
    std::vector<RespawnType> Respawns() {
        std::vector<RespawnType> types;
        auto& pool = world.GetPool<RespawnPlayerComp>();
        for (auto e : world.GetFilter<Host::Ecs::Inc<RespawnPlayerComp>>()) types.push_back(pool.Get(e).RespawnType);
        return types;
    }
    std::string Over(const std::string& element) const { return Path("GameOverScreenUIWindow", element); }

    GameEventsUIProcessor processor;
};

TEST_F(FlowScreenTest, GameOverShowsTheArtworkAndTheButtonsOfItsCause) {
    struct Case {
        const char* name;
        std::shared_ptr<UIWindowParameters> parameters;
        bool wasted;
    };
    // Opened without parameters, the screen is expected to look as it does for a killed player.
    const Case cases[] = {
        {"killed", std::make_shared<GameOverScreenUIWindow::WindowParameters>(true), true},
        {"arrested", std::make_shared<GameOverScreenUIWindow::WindowParameters>(false), false},
        {"no parameters", nullptr, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Show<GameOverScreenUIWindow>(true, c.parameters);
        EXPECT_EQ(driver.IsActive(Over("Wasted")), c.wasted);
        EXPECT_EQ(driver.IsActive(Over("Busted")), !c.wasted);
        EXPECT_EQ(driver.IsActive(Over("Buttons/Resurrect")), c.wasted);
        EXPECT_EQ(driver.IsActive(Over("Buttons/Pay")), !c.wasted);
        EXPECT_TRUE(driver.IsInteractable(Over("Buttons/Continue")));
        EXPECT_EQ(driver.TextOf(Over(c.wasted ? "Wasted/Text" : "Busted/Text")), c.wasted ? "WASTED" : "BUSTED");
        // Each row starts from a closed screen; the 0.3 seconds let it finish hiding.
        provider->HideWindowSafe<GameOverScreenUIWindow>();
        RunSeconds(0.3);
    }
}

TEST_F(FlowScreenTest, ARaisedGameOverOpensTheScreenAndContinueRespawnsOnce) {
    MakePlayer();
    Show<GamePlayUIWindow>();
    for (bool wasted : {true, false}) {
        SCOPED_TRACE(wasted ? "wasted" : "busted");
        // Drops the request of the previous pass, which would otherwise be counted again.
        for (auto e : world.GetFilter<Host::Ecs::Inc<RespawnPlayerComp>>()) world.DelEntity(e);
        bus.NewEventSingleton<GameOverEvent>().Wasted = wasted;
        RunSeconds(0.3);
        ASSERT_TRUE(Showing<GameOverScreenUIWindow>());
        EXPECT_FALSE(Showing<GamePlayUIWindow>());
        ASSERT_TRUE(driver.Click(Over("Buttons/Continue")));
        driver.Click(Over("Buttons/Continue")); // a double tap: touches are off, and it would count for nothing
        EXPECT_EQ(Respawns(), std::vector<RespawnType>{wasted ? RespawnType::Wasted : RespawnType::Busted});
        EXPECT_TRUE(Showing<GamePlayUIWindow>());
        EXPECT_FALSE(Showing<GameOverScreenUIWindow>());
        // Lets the screen finish closing before the next game over is raised.
        RunSeconds(0.3);
    }
}

// Calls the handlers directly, so no blocked touch can help: the window itself has to remember
// that it has already continued. The public Continue is tried as well as the button's handler.
TEST_F(FlowScreenTest, ContinueActsOnceEvenWhenCalledAgain) {
    auto* window = Show<GameOverScreenUIWindow>(true, std::make_shared<GameOverScreenUIWindow::WindowParameters>(true));
    window->HandleContinueButtonClick();
    window->HandleContinueButtonClick();
    window->Continue();
    EXPECT_EQ(Respawns(), std::vector<RespawnType>{RespawnType::Wasted});
}

TEST_F(FlowScreenTest, ResurrectAndPayGrantOnlyAWatchedAdvertisement) {
    struct Case {
        const char* name;
        bool wasted;
        Host::AdOutcome outcome;
        bool respawned;
    };
    // Paying after an arrest asks for another placement than resurrecting, but both expect the
    // same Resurrect respawn.
    const Case cases[] = {
        {"resurrect, viewed", true, Host::AdOutcome::Completed, true},
        {"resurrect, skipped", true, Host::AdOutcome::Skipped, false},
        {"resurrect, failed", true, Host::AdOutcome::Refused, false},
        {"pay, viewed", false, Host::AdOutcome::Completed, true},
        {"pay, skipped", false, Host::AdOutcome::Skipped, false},
        {"pay, failed", false, Host::AdOutcome::Refused, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (auto e : world.GetFilter<Host::Ecs::Inc<RespawnPlayerComp>>()) world.DelEntity(e);
        const char* placement = c.wasted ? "ad_rewarded_resurrect" : "ad_rewarded_pay_police";
        const std::string button = c.wasted ? "Buttons/Resurrect" : "Buttons/Pay";
        // The advertisement closes some frames after it opens.
        kit.QueueAnswer(placement,
                        {.outcome = c.outcome, .close = Host::ScriptedOmbrix::Close::AfterFrames, .frames = 3});
        Show<GameOverScreenUIWindow>(true, std::make_shared<GameOverScreenUIWindow::WindowParameters>(c.wasted));
        // The kit's count runs on through all rows, so each row compares with its own starting
        // value.
        const int shownBefore = kit.CountAdCalls("show_rewarded");
        ASSERT_TRUE(driver.Click(Over(button)));
        // A double tap while it is open: one request. A refused one failed at
        // once, so a second tap would be a new try.
        if (c.outcome != Host::AdOutcome::Refused) driver.Click(Over(button));
        EXPECT_EQ(kit.CountAdCalls("show_rewarded"), shownBefore + 1);
        // Two frames more than the 3 after which the queued advertisement closes.
        Frame(5);
        EXPECT_EQ(Respawns(),
                  c.respawned ? std::vector<RespawnType>{RespawnType::Resurrect} : std::vector<RespawnType>{});
        EXPECT_EQ(Showing<GamePlayUIWindow>(), c.respawned);
        EXPECT_EQ(Showing<GameOverScreenUIWindow>(), !c.respawned);
        if (!c.respawned) {
            // Re-armed: the player can try again, or continue.
            kit.QueueAnswer(placement, {.outcome = Host::AdOutcome::Completed});
            // This answer sets no delay, so the respawn is checked straight after the click, with
            // no frame between.
            ASSERT_TRUE(driver.Click(Over(button)));
            EXPECT_EQ(Respawns(), std::vector<RespawnType>{RespawnType::Resurrect});
        }
        RunSeconds(0.3);
    }
}

// The advertisement takes 60 frames, one second at the fixture's rate, and the screen is replaced
// before that. Even a completed view must then respawn nobody.
TEST_F(FlowScreenTest, AResultAfterTheScreenIsGoneIsDropped) {
    kit.QueueAnswer(
        "ad_rewarded_resurrect",
        {.outcome = Host::AdOutcome::Completed, .close = Host::ScriptedOmbrix::Close::AfterFrames, .frames = 60});
    Show<GameOverScreenUIWindow>(true, std::make_shared<GameOverScreenUIWindow::WindowParameters>(true));
    ASSERT_TRUE(driver.Click(Over("Buttons/Resurrect")));
    provider->ShowWindowSafe<GamePlayUIWindow>(true); // something else closes the screen first
    // Created before the frames run, so that it catches the message logged when the late result
    // arrives.
    Host::LogCapture log;
    // Longer than the advertisement's one second, so its result has certainly come in.
    RunSeconds(1.5);
    EXPECT_TRUE(Respawns().empty());
    EXPECT_NE(log.Text().find("after the screen was gone"), std::string::npos) << log.Text();
}

TEST_F(FlowScreenTest, ContinueWaitsForAReadyInterstitialUnlessTheModeBlocksIt) {
    for (auto modeCase : {EInterstitialsMode::Default, EInterstitialsMode::ByTime}) {
        SCOPED_TRACE(static_cast<int>(modeCase));
        // Default lets the interstitial through and ByTime blocks it, so the same click takes both
        // routes.
        mode->SetMode(modeCase);
        for (auto e : world.GetFilter<Host::Ecs::Inc<RespawnPlayerComp>>()) world.DelEntity(e);
        kit.QueueAnswer("ad_interstitial_character_died",
                        {.close = Host::ScriptedOmbrix::Close::AfterFrames, .frames = 3});
        const int before = kit.CountAdCalls("show_interstitial");
        Show<GameOverScreenUIWindow>(true, std::make_shared<GameOverScreenUIWindow::WindowParameters>(true));
        ASSERT_TRUE(driver.Click(Over("Buttons/Continue")));
        if (modeCase == EInterstitialsMode::Default) {
            EXPECT_EQ(kit.CountAdCalls("show_interstitial"), before + 1);
            EXPECT_TRUE(Respawns().empty()); // not before the advertisement closes
            // Outlasts the 3 frames of the advertisement; the respawn is expected only after it
            // closes.
            Frame(5);
        } else {
            EXPECT_EQ(kit.CountAdCalls("show_interstitial"), before); // blocked: at once
        }
        EXPECT_EQ(Respawns(), std::vector<RespawnType>{RespawnType::Wasted});
        EXPECT_TRUE(Showing<GamePlayUIWindow>());
        RunSeconds(0.3);
    }
}

// Both events are raised before a frame runs, so they come up in the same dispatch. Each screen
// hides the others as it opens, which leaves the last one delivered.
TEST_F(FlowScreenTest, AGameOverAndAFailedQuestInOneFrameShowInDeliveryOrder) {
    MakePlayer();
    Show<GamePlayUIWindow>();
    bus.NewEventSingleton<GameOverEvent>().Wasted = true;
    bus.NewEventSingleton<QuestFailedEvent>();
    RunSeconds(0.3);
    EXPECT_FALSE(Showing<GameOverScreenUIWindow>()); // hidden by the later screen
    EXPECT_TRUE(Showing<QuestFailedScreenUIWindow>());
}

TEST_F(FlowScreenTest, RetryAfterAFailedQuestRespawnsAtHomeOnlyWhenAlive) {
    struct Case {
        const char* name;
        bool player, dead;
        RespawnType expected;
    };
    // Home needs a player who is present and not dead; the other two rows fall back to Wasted.
    const Case cases[] = {
        {"alive", true, false, RespawnType::Home},
        {"dead", true, true, RespawnType::Wasted},
        {"no player", false, false, RespawnType::Wasted},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (auto e : world.GetFilter<Host::Ecs::Inc<RespawnPlayerComp>>()) world.DelEntity(e);
        // Players of earlier rows must go too, or the "no player" row would find one.
        for (auto e : world.GetFilter<Host::Ecs::Inc<PlayerComp>>()) world.DelEntity(e);
        if (c.player) {
            const auto player = MakePlayer();
            // Death is marked by this component alone: the player made above still has his full
            // 100 health.
            if (c.dead) world.GetPool<DeadComp>().Add(player);
        }
        // With the advertisement out of the way, Retry acts at once and its result can be checked
        // without running frames.
        mode->SetMode(EInterstitialsMode::ByTime); // the quest-failed interstitial is blocked
        bus.NewEventSingleton<QuestFailedEvent>();
        RunSeconds(0.3);
        ASSERT_TRUE(Showing<QuestFailedScreenUIWindow>());
        ASSERT_TRUE(driver.Click(Path("QuestFailedScreenUIWindow", "Retry")));
        // A second tap must not add a second respawn.
        driver.Click(Path("QuestFailedScreenUIWindow", "Retry"));
        EXPECT_EQ(Respawns(), std::vector<RespawnType>{c.expected});
        EXPECT_TRUE(Showing<GamePlayUIWindow>());
        RunSeconds(0.3);
    }
}

TEST_F(FlowScreenTest, LevelScreensFormatTheirLevelAndKeepTheLabelWithoutParameters) {
    int finished = 0;
    // The callback counts how often the flow goes on, so it shows both a missing call and a
    // repeated one.
    Show<StartScreenUIWindow>(
        false, std::make_shared<StartScreenUIWindow::StartScreenUIWindowParameters>([&] { ++finished; }, 3));
    EXPECT_EQ(driver.TextOf(Path("StartScreenUIWindow", "LevelText")), "Level 3");
    // The start button reacts on touch; the flow goes on once the screen is gone.
    driver.Find(Path("StartScreenUIWindow", "StartButton"))
        ->GetBehaviour<UIButtonPointerDownClick>()
        ->OnPointerDown({});
    EXPECT_FALSE(Showing<StartScreenUIWindow>());
    // The window no longer counts as showing, but its callback waits for the hide to finish,
    // within the 0.3 seconds run next.
    EXPECT_EQ(finished, 0);
    RunSeconds(0.3);
    EXPECT_EQ(finished, 1);

    Show<GamePlayScreenUIWindow>(false, std::make_shared<GamePlayScreenUIWindow::GamePlayScreenUIWindowParameters>(7));
    EXPECT_EQ(driver.TextOf(Path("GamePlayScreenUIWindow", "LevelText")), "Level 7");
    provider->HideWindowSafe<GamePlayScreenUIWindow>();
    RunSeconds(0.3);

    for (bool start : {true, false}) {
        // Made anew in each pass, so each window has to log just one error of its own.
        Host::LogCapture log;
        if (start)
            Show<StartScreenUIWindow>(false);
        else
            Show<GamePlayScreenUIWindow>(false);
        const std::string window = start ? "StartScreenUIWindow" : "GamePlayScreenUIWindow";
        // The bare word is the label left without a number.
        EXPECT_EQ(driver.TextOf(Path(window, "LevelText")), "Level");
        EXPECT_EQ(log.Count(Host::LogLevel::Error), 1) << log.Text();
    }
}

} // namespace
