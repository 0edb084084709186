// The battle panel on the gameplay window and the gun selector window, on
// their content templates.
#include "characters/shared/CombatComps.h"
#include "core/config/GunConfig.h"
#include "core/events/GameEvents.h"

#include "host/kit/ScriptedOmbrix.h"
#include "host/ui/UIInput.h"
#include "tests/support/TempContent.h"
#include "tests/ui/HudFixture.h"
#include "ui/windows/GamePlayUIWindow.h"
#include "ui/windows/GunSelectorUiWindow.h"
#include <filesystem>

namespace {

using namespace Kestrine;
using Kestrine::Testing::HudFixture;

// Runs the battle panel and the gun selector on their content templates, without the game's own
// systems. A test puts components into the world, raises an event on the bus and runs a frame,
// since the windows hear of events at the frame's end; then it reads the elements back by path
// through the driver. BattlePanelTest uses the ordinary content folder, while GunSelectorTest
// hands the fixture a folder of its own, so that slots and ammunition sums are known numbers.
// Presses leave events or components behind, and the tests inspect those instead of a changed
// weapon.
class BattlePanelTest : public HudFixture {
protected:
    // An empty element gives the path of the panel itself, which is needed to send it a message
    // directly.
    std::string At(const std::string& element) const {
        return Path("GamePlayUIWindow", "OutCarPanel/BattlePanel" + (element.empty() ? "" : "/" + element));
    }
    // Clip and reserve are the gun's capacities; the rounds it really has go to Hold.
    std::shared_ptr<GunConfig> Gun(GunCategory category, int clip, int reserve, bool forceShowAmmo = false) {
        auto gun = std::make_shared<GunConfig>();
        gun->category = category;
        gun->gunClipSize = clip;
        gun->gunAmmoSize = reserve;
        gun->forceShowAmmo = forceShowAmmo;
        return gun;
    }
    // Can be called again for the same player: the holder is reused if present, so a later call
    // replaces the weapon and counts. A null gun stands for bare hands. The closing frame delivers
    // the update event, and without it the panel would still show the previous weapon.
    void Hold(Host::Ecs::Entity player, const std::shared_ptr<GunConfig>& gun, int inClip, int inAmmo) {
        auto& pool = world.GetPool<GunHolderComp>();
        auto& holder = pool.Has(player) ? pool.Get(player) : pool.Add(player);
        holder.gunConfig = gun;
        holder.inClip = inClip;
        holder.inAmmo = inAmmo;
        bus.NewEventSingleton<GunDataUpdatedEvent>().GunConfig = gun;
        Frame();
    }
};

// All rows go through one window and one player, so each row also proves that the panel drops what
// the row before it had switched on.
TEST_F(BattlePanelTest, WhatTheWeaponInHandShows) {
    const auto player = MakePlayer();
    Show<GamePlayUIWindow>();
    struct Case {
        const char* name;
        std::shared_ptr<GunConfig> gun;
        int inClip, inAmmo;
        bool label, infinite, gunImage, hand, adsRefill, ticketsRefill;
        // An empty text means the label's wording is not checked, and a negative clipFill below
        // likewise skips the fill check.
        std::string ammo;
        float clipFill;
    };
    // The label is clip plus reserve: 3 and 20 give "23". The fill is the clip over its capacity:
    // 3 of 12 gives 0.25, 6 of 12 gives 0.5. A gun with a reserve capacity of 0 expects the
    // infinite sign in place of the label.
    const Case cases[] = {
        {"bare hands (no config)", nullptr, 0, 0, false, false, false, true, false, false, "", -1},
        {"melee", Gun(GunCategory::Cold, 0, 0), 0, 0, false, false, true, false, false, false, "", -1},
        {"melee showing ammo", Gun(GunCategory::Cold, 0, 0, true), 0, 0, false, true, true, false, false, false, "",
         -1},
        {"no reserve", Gun(GunCategory::Light, 12, 0), 6, 0, false, true, true, false, false, false, "", 0.5f},
        {"loaded", Gun(GunCategory::Light, 12, 48), 3, 20, true, false, true, false, false, false, "23", 0.25f},
        {"empty, no tickets", Gun(GunCategory::Light, 12, 48), 0, 0, true, false, true, false, true, false, "0", 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Hold(player, c.gun, c.inClip, c.inAmmo);
        EXPECT_EQ(driver.IsActive(At("Ammo")), c.label);
        EXPECT_EQ(driver.IsActive(At("Infinite")), c.infinite);
        EXPECT_EQ(driver.IsActive(At("Weapon/Gun")), c.gunImage);
        EXPECT_EQ(driver.IsActive(At("Weapon/Hand")), c.hand);
        EXPECT_EQ(driver.IsActive(At("AdsRefill")), c.adsRefill);
        EXPECT_EQ(driver.IsActive(At("TicketsRefill")), c.ticketsRefill);
        // Hidden in every row, yet its fill below is still expected to follow the clip.
        EXPECT_FALSE(driver.IsActive(At("Clip")));
        if (!c.ammo.empty()) {
            EXPECT_EQ(driver.TextOf(At("Ammo")), c.ammo);
        }
        if (c.clipFill >= 0) {
            // A missing fill becomes -1, which can't equal an expected value of 0 or more, so the
            // check fails instead of reading an empty optional.
            EXPECT_FLOAT_EQ(driver.FillOf(At("Clip/Fill")).value_or(-1), c.clipFill);
        }
    }
    // Refilled: the offer hides at the next update.
    Hold(player, cases[5].gun, 12, 48);
    // The index 5 is the empty gun's row, whose offer was just showing; a row inserted before it
    // means changing the index too.
    EXPECT_FALSE(driver.IsActive(At("AdsRefill")));
}

TEST_F(BattlePanelTest, AnEmptyGunIsRefilledForAWatchedAdvertisementOnly) {
    const auto player = MakePlayer();
    Show<GamePlayUIWindow>();
    const auto gun = Gun(GunCategory::Light, 12, 48);
    for (auto outcome : {Host::AdOutcome::Skipped, Host::AdOutcome::Refused, Host::AdOutcome::Completed}) {
        SCOPED_TRACE(static_cast<int>(outcome));
        // An empty clip and reserve bring the offer up again on each pass; the button can't be
        // clicked without it.
        Hold(player, gun, 0, 0);
        kit.QueueAnswer("ad_rewarded_refill_ammo", {.outcome = outcome});
        ASSERT_TRUE(driver.Click(At("AdsRefill")));
        // Looked at before another frame runs, because the frame's end would clear the event.
        EXPECT_EQ(bus.HasEventSingleton<RefillAmmoEvent>(), outcome == Host::AdOutcome::Completed);
        if (bus.HasEventSingleton<RefillAmmoEvent>()) {
            EXPECT_FALSE(bus.GetEventBodySingleton<RefillAmmoEvent>().RefillAll);
        }
        // Tickets come with the items service: with none, the ticket refill spends and raises nothing.
        driver.Find(At(""))->SendMessage("TicketRefill");
        // Also ends the event of a completed advertisement, so nothing is left over from this
        // pass.
        Frame();
        EXPECT_FALSE(bus.HasEventSingleton<RefillAmmoEvent>());
    }
}

TEST_F(BattlePanelTest, TheSelectorOpensOverAHiddenGameplayWindowAndBlocksTappedAttacks) {
    MakePlayer();
    Show<GamePlayUIWindow>();
    ASSERT_TRUE(driver.Click(At("OpenSelector")));
    EXPECT_TRUE(Showing<GunSelectorUiWindow>());
    EXPECT_FALSE(Showing<GamePlayUIWindow>());
    auto& blocks = world.GetFilter<Host::Ecs::Inc<BlockForceAttackComp>>();
    // Must stop the test on a wrong count, as the next line dereferences the filter's first
    // entity.
    ASSERT_EQ(blocks.GetEntitiesCount(), 1);
    EXPECT_FLOAT_EQ(world.GetPool<BlockForceAttackComp>().Get(*blocks.begin()).Time, 1.0f);
}

// The selector's templates over guns of a test's own: the bat locked until
// level 5, the pistol with a reserve.
std::string SelectorContent() {
    // Built on the first call and shared by the selector tests of this process; the folder goes
    // when the static is destroyed at exit.
    static const ContentTest::TempContent folder = [] {
        ContentTest::TempContent made;
        for (const char* part : {"UISystem", "Configs"})
            std::filesystem::copy(std::filesystem::path(KESTRINE_CONTENT_DIR) / part, made.Root() / part,
                                  std::filesystem::copy_options::recursive);
        // Written after the copy, so that these replace copied files of the same name. The other
        // way round, the copy would throw on a file that already exists.
        made.Write("Configs/Guns/Bat.json",
                   R"({"category": "Cold", "levelRestriction": {"level": 5}, "title": "Bat"})");
        // The capacities add up to 12 + 24 = 36, the count expected for a full pistol.
        made.Write("Configs/Guns/Pistol.json", R"({"category": "Light", "levelRestriction": {"level": 1},
                   "title": "Pistol", "gunClipSize": 12, "gunAmmoSize": 24})");
        return made;
    }();
    return folder.Root().string();
}

class GunSelectorTest : public HudFixture {
protected:
    // The folder has to be passed at construction, because the base builds its resources before
    // SetUp runs.
    GunSelectorTest() : HudFixture(SelectorContent()) {}
    std::string At(const std::string& element) const { return Path("GunSelectorUiWindow", element); }
    std::shared_ptr<const GunConfig> Config(const char* name) {
        return resources.LoadConfig<GunConfig>(std::string("Configs/Guns/") + name);
    }
};

TEST_F(GunSelectorTest, ChoosingAGunRequestsItClosesTheSelectorAndMutesTheSlots) {
    const auto player = MakePlayer();
    // The holder has no gun yet, so the pistol's slot shows its normal look.
    world.GetPool<GunHolderComp>().Add(player);
    Show<GunSelectorUiWindow>();
    EXPECT_EQ(driver.TextOf(At("Selector/Pistol/Title")), "Pistol");
    EXPECT_TRUE(driver.IsActive(At("Selector/Pistol/Normal")));

    ASSERT_TRUE(driver.Click(At("Selector/Pistol")));
    ASSERT_TRUE(world.GetPool<SelectGunComp>().Has(player));
    // The request names the gun by config path.
    EXPECT_EQ(world.GetPool<SelectGunComp>().Get(player).GunConfig.path, "Configs/Guns/Pistol");
    EXPECT_FALSE(Showing<GunSelectorUiWindow>());
    EXPECT_TRUE(Showing<GamePlayUIWindow>());
    // A second press while the window closes counts for nothing.
    world.GetPool<SelectGunComp>().Del(player);
    // Sent straight to the slot's object. The earlier request was deleted first, so a second one
    // would be noticed.
    driver.Find(At("Selector/Pistol"))->SendMessage("Select");
    EXPECT_FALSE(world.GetPool<SelectGunComp>().Has(player));
}

// As a finger reaches it: the slot's own picture takes the touch, not the
// shade behind the selector.
TEST_F(GunSelectorTest, ATapOnASlotChoosesItsGun) {
    const auto player = MakePlayer();
    world.GetPool<GunHolderComp>().Add(player);
    Show<GunSelectorUiWindow>();
    const auto centre = driver.ScreenCenterOf(At("Selector/Pistol"));
    ASSERT_TRUE(centre);
    // Presses a screen point, so whatever lies on top there receives it; the driver's Click is
    // given the element's path instead.
    Host::UIInput(scene()).Click(*centre);
    ASSERT_TRUE(world.GetPool<SelectGunComp>().Has(player));
    EXPECT_EQ(world.GetPool<SelectGunComp>().Get(player).GunConfig.path, "Configs/Guns/Pistol");
    EXPECT_FALSE(Showing<GunSelectorUiWindow>());
}

TEST_F(GunSelectorTest, SlotsShowTheGunInHandItsAmmunitionAndTheRefillAllOffer) {
    const auto player = MakePlayer();
    world.GetPool<GunHolderComp>().Add(player);
    const auto pistol = Config("Pistol");
    // Never loaded: counts as full, nothing to refill.
    Show<GunSelectorUiWindow>();
    EXPECT_EQ(driver.TextOf(At("Selector/Pistol/Ammo/Count")), "36");
    EXPECT_FALSE(driver.IsActive(At("Selector/RefillAll")));

    // A full clip and a short reserve: the offer shows at the next update.
    world.GetPool<GunHolderComp>().Get(player).gunConfig = pistol;
    // Keyed by the config's address, so this relies on the loader returning the same object that
    // the slot looks up. 12 + 23 = 35, one short of 36, is enough to bring up the offer.
    playerService.GunDatas[pistol.get()] = GunData{12, 23};
    bus.NewEventSingleton<GunDataUpdatedEvent>();
    Frame();
    EXPECT_TRUE(driver.IsActive(At("Selector/Pistol/Selected")));
    EXPECT_FALSE(driver.IsActive(At("Selector/Pistol/Normal")));
    EXPECT_EQ(driver.TextOf(At("Selector/Pistol/Ammo/Count")), "35");
    EXPECT_TRUE(driver.IsActive(At("Selector/RefillAll")));
    EXPECT_TRUE(driver.IsActive(At("Selector/RefillAll/Ads"))); // no tickets
    EXPECT_FALSE(driver.IsActive(At("Selector/RefillAll/Tickets")));

    // -30 + 2 is -28.
    playerService.GunDatas[pistol.get()] = GunData{-30, 2}; // a negative sum shows 0
    bus.NewEventSingleton<GunDataUpdatedEvent>();
    Frame();
    EXPECT_EQ(driver.TextOf(At("Selector/Pistol/Ammo/Count")), "0");
}

TEST_F(GunSelectorTest, ALockedSlotShowsItsLevelAndIgnoresPresses) {
    const auto player = MakePlayer();
    world.GetPool<GunHolderComp>().Add(player);
    Show<GunSelectorUiWindow>();
    EXPECT_TRUE(driver.IsActive(At("Selector/Bat/Blocked")));
    EXPECT_FALSE(driver.IsActive(At("Selector/Bat/Ammo")));
    EXPECT_EQ(driver.TextOf(At("Selector/Bat/Blocked/Level")), "5 lvl");
    // The result is ignored on purpose: what counts is that no request appears and the selector
    // stays open.
    driver.Click(At("Selector/Bat"));
    EXPECT_FALSE(world.GetPool<SelectGunComp>().Has(player));
    EXPECT_TRUE(Showing<GunSelectorUiWindow>());
}

} // namespace
