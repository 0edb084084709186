// The gameplay window's HUD on its content template: texts, bars, panels
// switched by events, the police flash and the subscriptions' lifetime.
#include "characters/health/HealthComps.h"
#include "characters/shared/CharacterComps.h"
#include "core/events/GameEvents.h"
#include "core/time/TimeComponents.h"
#include "host/tween/TweenAnimation.h"
#include "host/ui/UIAnimator.h"
#include "tests/ui/HudFixture.h"
#include "ui/hud/HudPanel.h"
#include "ui/hud/OutCarPanel.h"
#include "ui/windows/GamePlayUIWindow.h"
#include "vehicles/wanted/WantedComps.h"

#include <cmath>

namespace {

using namespace Kestrine;
using Kestrine::Testing::HudFixture;

// Lookups here are relative to the shown window, so a test names an element by its place inside
// GamePlayUIWindow. Raising an event on the bus is only half of a step: the tests run a frame
// after it before they read the window.
class GameplayWindowTest : public HudFixture {
protected:
    std::string At(const std::string& element) const { return Path("GamePlayUIWindow", element); }
    // A missing slider reads as -1, outside the 0 to 1 range of the bars, so it fails a comparison
    // instead of passing for an empty bar.
    float SliderAt(const std::string& element) const { return driver.SliderValueOf(At(element)).value_or(-1.0f); }
    std::string TextAt(const std::string& element) const { return driver.TextOf(At(element)).value_or("<none>"); }
    // The result of Find is used unchecked, so the window must have been shown first.
    HudPanel* Hud() const { return driver.Find(At("HudPanel"))->GetBehaviour<HudPanel>(); }
};

TEST_F(GameplayWindowTest, ArmorTakesTheSharedTextWhileTheHealthBarKeepsItsValue) {
    const auto player = MakePlayer(40, 80);
    Show<GamePlayUIWindow>();
    EXPECT_EQ(TextAt("HudPanel/HpText"), "40/80");
    EXPECT_FLOAT_EQ(SliderAt("HudPanel/HpBar"), 0.5f);
    EXPECT_FALSE(driver.IsActive(At("HudPanel/ArmorBar")));

    // Armor and health change together so the two can be told apart: 35.4 of 50 gives the text 35
    // and the fill 0.708, while a health bar that had refreshed would read 10/80 = 0.125 instead
    // of its old 40/80 = 0.5.
    auto& armor = world.GetPool<ArmorComp>().Add(player);
    armor.value = 35.4f;
    armor.maxValue = 50;
    world.GetPool<HealthComp>().Get(player).health = 10;
    bus.NewEventSingleton<HealthChangeEvent>();
    Frame();
    EXPECT_EQ(TextAt("HudPanel/HpText"), "35/50");
    EXPECT_NEAR(SliderAt("HudPanel/ArmorBar"), 0.708f, 1e-6);
    EXPECT_TRUE(driver.IsActive(At("HudPanel/ArmorBar")));
    EXPECT_FLOAT_EQ(SliderAt("HudPanel/HpBar"), 0.5f); // not refreshed under armor

    world.GetPool<ArmorComp>().Del(player);
    // Removing the armor needs an event of its own before the HUD looks again; only then do the 10
    // health points set earlier reach the text and the bar.
    bus.NewEventSingleton<HealthChangeEvent>();
    Frame();
    EXPECT_EQ(TextAt("HudPanel/HpText"), "10/80");
    EXPECT_FLOAT_EQ(SliderAt("HudPanel/HpBar"), 0.125f);
    EXPECT_FALSE(driver.IsActive(At("HudPanel/ArmorBar")));
}

TEST_F(GameplayWindowTest, EmptyMaximaAndLevelsShowSafeValues) {
    struct Case {
        float health, maxHealth;
        int level, exp, requiredExp;
        std::string hpText, expText, levelText;
        float hpBar, expBar;
    };
    // The first row also pins the rounding, 36.5 to 37, and the second shows that a negative
    // requirement counts as nothing to earn. Levels are stored from zero and shown from one, so
    // level 2 reads "3".
    const Case cases[] = {
        {36.5f, 0, 0, 5, 0, "37/0", "5/0", "1", 0.0f, 1.0f}, // no maximum: empty bar; nothing to earn: full
        {50, 100, 2, 30, -10, "50/100", "30/-10", "3", 0.5f, 1.0f},
        {0, 100, 1, 25, 100, "0/100", "25/100", "2", 0.0f, 0.25f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hpText);
        MakePlayer(c.health, c.maxHealth);
        saveData.Data().level = c.level;
        saveData.Data().exp = c.exp;
        // The level is an index into this table, so it needs level + 1 rows, and the last row is
        // the one the player is in: level 2 makes three rows and reads the third.
        gameConfig.playerConfig.levelDatas.assign(static_cast<size_t>(c.level) + 1, LevelData{});
        gameConfig.playerConfig.levelDatas.back().requiredExp = c.requiredExp;
        Show<GamePlayUIWindow>();
        RunSeconds(1.2); // the bar's fill runs its course
        EXPECT_EQ(TextAt("HudPanel/HpText"), c.hpText);
        EXPECT_EQ(TextAt("HudPanel/ExpBar/ExpText"), c.expText);
        EXPECT_EQ(TextAt("HudPanel/Level/LevelText"), c.levelText);
        EXPECT_FLOAT_EQ(SliderAt("HudPanel/HpBar"), c.hpBar);
        EXPECT_FLOAT_EQ(SliderAt("HudPanel/ExpBar"), c.expBar);
        EXPECT_FALSE(std::isnan(SliderAt("HudPanel/HpBar")));
        provider->HideWindowSafe<GamePlayUIWindow>();
        // The hide gets time to finish and the player is deleted, so the next row starts with a
        // newly shown window and a single player.
        RunSeconds(0.3);
        world.DelEntity(*world.GetFilter<Host::Ecs::Inc<PlayerComp>>().begin());
    }
}

TEST_F(GameplayWindowTest, ExperienceAnimatesUpAndANewLevelFillsThenRefills) {
    MakePlayer();
    // The requirement depends on the level: 50 points are 50/100 = 0.5 at level 0 but 50/200 =
    // 0.25 at level 1, which is how the end of this test tells the new level's row from the old
    // one.
    gameConfig.playerConfig.levelDatas = {LevelData{100}, LevelData{200}};
    Show<GamePlayUIWindow>();
    EXPECT_FLOAT_EQ(SliderAt("HudPanel/ExpBar"), 0.0f);

    saveData.Data().exp = 50;
    bus.NewEventSingleton<PlayerExpChangedEvent>();
    // The fill is caught halfway on purpose: after 0.5 s it must have left 0 without reaching 0.5,
    // and 0.6 s more must bring it home. The particles are tied to the same span.
    RunSeconds(0.5);
    const float midway = SliderAt("HudPanel/ExpBar");
    EXPECT_GT(midway, 0.0f);
    EXPECT_LT(midway, 0.5f);
    EXPECT_TRUE(driver.IsActive(At("HudPanel/ExpBar/ExpParticles")));
    RunSeconds(0.6);
    EXPECT_FLOAT_EQ(SliderAt("HudPanel/ExpBar"), 0.5f);
    EXPECT_FALSE(driver.IsActive(At("HudPanel/ExpBar/ExpParticles")));

    // A fall sets the bar at once.
    saveData.Data().exp = 20;
    bus.NewEventSingleton<PlayerExpChangedEvent>();
    Frame();
    EXPECT_FLOAT_EQ(SliderAt("HudPanel/ExpBar"), 0.2f);

    saveData.Data().level = 1;
    saveData.Data().exp = 50;
    bus.NewEventSingleton<PlayerExpChangedEvent>().NewLevel = true;
    // The sequence starts from 0.2 and goes up to the full bar before it refills to 0.25. A direct
    // tween to the new value could never pass 0.9, while the level text changes without waiting
    // for the bar.
    RunSeconds(0.45);
    EXPECT_GT(SliderAt("HudPanel/ExpBar"), 0.9f); // towards the end first
    EXPECT_EQ(TextAt("HudPanel/Level/LevelText"), "2");
    // A second new level kills the first sequence where it stands.
    const float before = SliderAt("HudPanel/ExpBar");
    bus.NewEventSingleton<PlayerExpChangedEvent>().NewLevel = true;
    Frame();
    // The new sequence has to go on from the present fill. Starting over from zero or from the
    // 0.25 target would show here as a drop within one frame.
    EXPECT_GE(SliderAt("HudPanel/ExpBar"), before);
    // Left alone, the second sequence runs to its end: the bar settles on 50/200 and no tween is
    // left playing.
    RunSeconds(1.1);
    EXPECT_FLOAT_EQ(SliderAt("HudPanel/ExpBar"), 0.25f);
    EXPECT_FALSE(Hud()->ExpTween().IsPlaying());
}

TEST_F(GameplayWindowTest, CarEventsSwitchThePanelsAndTheLeaveButtonAsksOut) {
    const auto player = MakePlayer();
    Show<GamePlayUIWindow>();
    EXPECT_TRUE(driver.IsActive(At("OutCarPanel/BattlePanel")));
    EXPECT_FALSE(driver.IsActive(At("InCarPanel")));

    // The component and the event go together, as in the game: the component is the lasting state,
    // the event the moment at which the open window switches panels.
    world.GetPool<InCarComp>().Add(player);
    bus.NewEventSingleton<InCarEvent>();
    Frame();
    EXPECT_TRUE(driver.IsActive(At("InCarPanel/LeaveCarButton")));
    EXPECT_FALSE(driver.IsActive(At("OutCarPanel")));
    EXPECT_TRUE(driver.IsActive(At("WantedPanel"))); // outside both
    ASSERT_TRUE(driver.Click(At("InCarPanel/LeaveCarButton")));
    EXPECT_TRUE(bus.HasEventSingleton<LeaveCarEvent>());

    // The button leaves a request on the bus, and the test then plays the car system's part: it
    // takes the request off, removes the component and announces the exit.
    bus.DestroyEventSingleton<LeaveCarEvent>();
    world.GetPool<InCarComp>().Del(player);
    bus.NewEventSingleton<OutCarEvent>();
    Frame();
    EXPECT_FALSE(driver.IsActive(At("InCarPanel")));
    EXPECT_TRUE(driver.IsActive(At("OutCarPanel")));
}

TEST_F(GameplayWindowTest, ShownInACarItOpensOnTheInCarPanelAtTheBaseTimeScale) {
    const auto player = MakePlayer();
    world.GetPool<InCarComp>().Add(player);
    playerService.baseTimeScale = 0.8f;
    // No InCarEvent is raised in this test, so the choice of panel has to come from the component
    // found on the player at the time of the show.
    provider->ShowWindowSafe<GamePlayUIWindow>(true);
    EXPECT_TRUE(driver.IsActive(At("InCarPanel")));
    EXPECT_FALSE(driver.IsActive(At("OutCarPanel")));
    // A time scale is asked for by an entity with ChangeTimeSpeedComp. Counting them catches a
    // second request as well as a missing one, since either would leave the right value in the
    // loop's check.
    int requests = 0;
    for (auto e : world.GetFilter<Host::Ecs::Inc<ChangeTimeSpeedComp>>()) {
        EXPECT_FLOAT_EQ(world.GetPool<ChangeTimeSpeedComp>().Get(e).TimeScale, 0.8f);
        ++requests;
    }
    EXPECT_EQ(requests, 1);
    // Both tween lists restarted: the enter tween of the leave button runs.
    auto* enter = driver.Find(At("InCarPanel/LeaveCarButton"))->GetBehaviour<Host::TweenAnimation>();
    ASSERT_NE(enter, nullptr);
    EXPECT_TRUE(enter->IsPlaying());
}

TEST_F(GameplayWindowTest, ThePoliceFlashEndsThreeSecondsAfterTheFirstRise) {
    MakePlayer();
    Show<GamePlayUIWindow>();
    EXPECT_FALSE(driver.IsActive(At("PoliceFlash")));
    bus.NewEventSingleton<PlayerWantedEvent>().After = 1;
    Frame();
    EXPECT_TRUE(driver.IsActive(At("PoliceFlash")));
    RunSeconds(2.0);
    // This rise comes about two seconds into the flash and must not prolong it. Were the three
    // seconds counted anew, the panel would stay on until about the fifth second and the last
    // check, at about 3.05 s, would fail.
    bus.NewEventSingleton<PlayerWantedEvent>().After = 2;
    Frame();
    EXPECT_TRUE(driver.IsActive(At("PoliceFlash")));
    RunSeconds(1.05); // the first routine ends
    EXPECT_FALSE(driver.IsActive(At("PoliceFlash")));
}

TEST_F(GameplayWindowTest, ASecondShowKeepsSevenSubscriptionsAndHideDropsThem) {
    MakePlayer();
    auto* window = Show<GamePlayUIWindow>();
    // Showing an open window again must not subscribe it twice, or the count would be 14 and every
    // event would be handled two times over.
    provider->ShowWindowSafe<GamePlayUIWindow>(true);
    EXPECT_EQ(window->SubscriptionCount(), 7);
    EXPECT_EQ(bus.GetSubscriberCount<InCarEvent>(), 2); // the window and the out-car panel
    provider->HideWindowSafe<GamePlayUIWindow>();
    // The count is read before any frame runs, so the subscriptions have to go when the hide
    // begins, not when its animation ends.
    EXPECT_EQ(window->SubscriptionCount(), 0);
    // While the hide animation runs, car and wanted events no longer reach it.
    bus.NewEventSingleton<InCarEvent>();
    bus.NewEventSingleton<PlayerWantedEvent>();
    Frame();
    EXPECT_FALSE(driver.IsActive(At("InCarPanel")));
    EXPECT_FALSE(driver.IsActive(At("PoliceFlash")));
}

TEST_F(GameplayWindowTest, TheDamageFlashRestartsOnEveryHitWhileEnabled) {
    MakePlayer();
    Show<GamePlayUIWindow>();
    auto* flash = driver.Find(At("DamagePanel"))->GetBehaviour<Host::TweenAnimation>();
    ASSERT_NE(flash, nullptr);
    EXPECT_FALSE(flash->IsPlaying());
    bus.NewEventSingleton<PlayerPlayDamageEffectEvent>();
    Frame();
    EXPECT_TRUE(flash->IsPlaying());
    // Re-enabling does not double the subscription.
    driver.Find(At("DamagePanel"))->SetActive(false);
    // Going inactive and active again makes the panel leave the bus and come back. If it only
    // subscribed on the way in, there would be two subscribers here and each hit would be answered
    // twice.
    driver.Find(At("DamagePanel"))->SetActive(true);
    EXPECT_EQ(bus.GetSubscriberCount<PlayerPlayDamageEffectEvent>(), 1);
}

TEST_F(GameplayWindowTest, ABlockedTheftShowsItsMarkAndTheBannersQueueOncePerType) {
    MakePlayer();
    Show<GamePlayUIWindow>();
    // The theft sits on an entity of its own, not on the player, so the panel has to find it by
    // its component.
    const auto thief = world.NewEntity();
    world.GetPool<CarTheftProcessComp>().Add(thief).Blocked = true;
    Frame();
    EXPECT_TRUE(driver.IsActive(At("OutCarPanel/TheftBack/Blocked")));
    // The component stays in place and only its flag is cleared, yet the whole TheftBack goes, not
    // just the mark inside it.
    world.GetPool<CarTheftProcessComp>().Get(thief).Blocked = false;
    Frame();
    EXPECT_FALSE(driver.IsActive(At("OutCarPanel/TheftBack")));

    // Three rounds raise six events, but a type already waiting is not queued again, so two
    // entries remain, in the order in which their types first came.
    for (int i = 0; i < 3; ++i) {
        bus.NewEventSingleton<PlayerDistrictChangedEvent>();
        bus.NewEventSingleton<PlayerWantedEvent>().Before = 0;
        Frame();
    }
    bus.NewEventSingleton<PlayerWantedEvent>().Before = 1; // not the start of a wanted level
    Frame();
    auto* panel = driver.Find(At("OutCarPanel"))->GetBehaviour<OutCarPanel>();
    const std::vector<OutCarPanel::EventType> expected = {OutCarPanel::EventType::District,
                                                          OutCarPanel::EventType::Wanted};
    EXPECT_EQ(panel->Queue(), expected);
    EXPECT_FALSE(driver.IsActive(At("OutCarPanel/WantedBanner"))); // dormant
}

// Adds access to the single stars, which are numbered from 1 in the template: Star1, Star2, Star3.
class WantedPanelTest : public GameplayWindowTest {
protected:
    float FillOf(int star) const {
        return driver.FillOf(At("WantedPanel/Stars/Star" + std::to_string(star))).value_or(-1);
    }
    bool StarShown(int star) const { return driver.IsActive(At("WantedPanel/Stars/Star" + std::to_string(star))); }
    // This is a running total over the window's life, so tests take a reading first and compare
    // the difference.
    int Rises() const { return driver.Find(At("WantedPanel"))->GetBehaviour<Host::UIAnimator>()->PlayCount(); }
};

TEST_F(WantedPanelTest, StarsAndTheirFillFollowTheWorldEveryFrame) {
    const auto player = MakePlayer();
    // The row is picked by the number of stars, and its third value is the reset time in seconds.
    // The expected fill is 1 - ResetTime / that value: two stars after 5 s give 1 - 5/20, one star
    // after 2.5 s gives 1 - 2.5/10.
    gameConfig.policeConfig.wantedConfigsByStars = {WantedConfig{}, WantedConfig{0, 0, 10}, WantedConfig{0, 0, 20},
                                                    WantedConfig{0, 0, 0}};
    Show<GamePlayUIWindow>();
    EXPECT_FALSE(StarShown(1)); // not wanted: hidden and full
    EXPECT_FLOAT_EQ(FillOf(1), 1.0f);

    struct Case {
        int stars;
        float resetTime;
        int shown;
        float fill;
    };
    const Case cases[] = {
        {2, 5, 2, 0.75f},                     // 5 of 20 s gone
        {1, 2.5f, 1, 0.75f}, {3, 7, 3, 1.0f}, // no reset time: a full star
        {9, 10, 3, 1.0f},                     // past the table: its last row
        {-1, 1, 0, 1.0f},                     // clamped to the first row, which has no reset time
    };
    auto& wanted = world.GetPool<WantedComp>().Add(player);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stars);
        wanted.Stars = c.stars;
        wanted.ResetTime = c.resetTime;
        Frame();
        // The fill is checked on hidden stars too: all three take the same value, while the count
        // decides only which of them are shown.
        for (int star = 1; star <= 3; ++star) {
            EXPECT_EQ(StarShown(star), star <= c.shown) << star;
            EXPECT_FLOAT_EQ(FillOf(star), c.fill) << star;
        }
    }

    // The switch may sit on any entity. The player keeps two stars and a ResetTime of 1 from the
    // last row, which would give a fill of 1 - 1/20 = 0.95, so the 1.0 below proves a reset.
    world.GetPool<DisableWantedSystemComp>().Add(world.NewEntity());
    wanted.Stars = 2;
    Frame();
    EXPECT_FALSE(driver.IsActive(At("WantedPanel/Stars")));
    EXPECT_FLOAT_EQ(FillOf(1), 1.0f);
    // The star's own flag is asked for, because with its parent hidden IsActive could not tell
    // whether the star itself was switched off.
    EXPECT_FALSE(driver.Find(At("WantedPanel/Stars/Star1"))->ActiveSelf());
}

TEST_F(WantedPanelTest, EachRisePlaysTheTriggerAndTheTweensOnceAndAFallNothing) {
    const auto player = MakePlayer();
    auto& wanted = world.GetPool<WantedComp>().Add(player);
    wanted.Stars = 1;
    Show<GamePlayUIWindow>();
    // Read after the show, so that whatever the opening of the window played is not taken for a
    // rise.
    const int before = Rises();
    auto* tween = driver.Find(At("WantedPanel/Stars/Star1"))->GetBehaviour<Host::TweenAnimation>();
    ASSERT_NE(tween, nullptr);
    EXPECT_FALSE(tween->IsPlaying());

    wanted.Stars = 2;
    // The number of stars shown comes from the component, the animation from this event; the test
    // has to change both for a rise to look as it does in the game.
    auto& rise = bus.NewEventSingleton<PlayerWantedEvent>();
    rise.Before = 1;
    rise.After = 2;
    Frame(2); // the sound and the tweens come a frame after the trigger
    EXPECT_EQ(Rises(), before + 1);
    EXPECT_TRUE(tween->IsPlaying());
    EXPECT_EQ(audio.PostCount("UI_WANTEDSTAR"), 1);

    // One second lets the star's tween finish, so finding it still after the fall means that it
    // was not started again.
    RunSeconds(1.0);
    wanted.Stars = 1; // a fall raises nothing
    Frame(2);
    EXPECT_EQ(Rises(), before + 1);
    EXPECT_EQ(audio.PostCount("UI_WANTEDSTAR"), 1);
    EXPECT_FALSE(tween->IsPlaying());
    EXPECT_FALSE(StarShown(2));
}

TEST_F(GameplayWindowTest, InterstitialsComeEveryTenSecondsOfGameTimeOnlyByTime) {
    MakePlayer();
    for (auto modeCase : {EInterstitialsMode::Default, EInterstitialsMode::ByTime}) {
        SCOPED_TRACE(static_cast<int>(modeCase));
        mode->SetMode(modeCase);
        // The kit keeps its calls across both modes, so each pass compares with its own starting
        // count.
        const int before = kit.CountAdCalls("show_interstitial");
        Show<GamePlayUIWindow>();
        RunSeconds(9.5);
        EXPECT_EQ(kit.CountAdCalls("show_interstitial"), before);
        // The first two waits add up to 10.5 s and cross the ten-second mark once.
        RunSeconds(1.0);
        const int expected = modeCase == EInterstitialsMode::ByTime ? 1 : 0;
        EXPECT_EQ(kit.CountAdCalls("show_interstitial"), before + expected);
        // Shown again without a hide: still one routine.
        provider->ShowWindowSafe<GamePlayUIWindow>(true);
        // This brings the time since the first show to about 20.7 s. One routine makes a second
        // call in this stretch; a routine added by the repeated show would make a third.
        RunSeconds(10.2);
        EXPECT_EQ(kit.CountAdCalls("show_interstitial"), before + 2 * expected);
        provider->HideWindowSafe<GamePlayUIWindow>();
        RunSeconds(0.3);
    }
}

TEST_F(GameplayWindowTest, AQuestCompletePostsItsSound) {
    MakePlayer();
    Show<GamePlayUIWindow>();
    bus.NewEventSingleton<QuestCompleteEvent>();
    Frame();
    EXPECT_EQ(audio.PostCount("UI_QUEST_COMPLETE"), 1);
    // The subscription ends with the hide, so the same event must leave the count at 1, even
    // though the hide animation has had no time to finish.
    provider->HideWindowSafe<GamePlayUIWindow>();
    bus.NewEventSingleton<QuestCompleteEvent>();
    Frame();
    EXPECT_EQ(audio.PostCount("UI_QUEST_COMPLETE"), 1);
}

} // namespace
