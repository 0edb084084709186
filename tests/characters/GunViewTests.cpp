// The gun's view on the recording audio and its muzzle effects: the idle
// loop and equip sound when it comes out, the loop faded when it goes away,
// the shot with its type switch, and muzzle requests.
#include "CharacterFixture.h"

#include "characters/guns/Gun.h"
#include "characters/guns/WeaponVfxSystem.h"
#include "characters/shared/CombatComps.h"
#include "host/audio/RecordingAudio.h"
#include "host/scene/SceneObject.h"

using namespace Kestrine;
using Host::RecordingAudio;
using Host::Ecs::Entity;
using Kestrine::Testing::CharacterGame;
using Kind = Host::RecordingAudio::Kind;

namespace {

// Checks what a gun's view sends to the audio and when its muzzle effect plays. Sounds are tied to
// the object's active state: activation posts the idle loop and equip sound, and deactivation
// fades the loop by its stored playing id. The recorder keeps calls in order, so tests index into
// them. Guns are made inactive and filled in before being switched on, because activation reads
// the fields. Muzzle effects take another path, from a request component through a system to the
// gun's particle list.
class GunViewTest : public ::testing::Test {
protected:
    void SetUp() override { audio.Attach(game.engine); }
    // A gun on an inactive object, set up before it comes out.
    Gun& MakeGun(const char* name) {
        Host::SceneObject& object = game.scene.CreateObject(name);
        // The object is switched off before the behaviour is added, so adding the gun does not yet
        // start its sounds.
        object.SetActive(false);
        return object.AddBehaviour<Gun>();
    }
    CharacterGame game;
    RecordingAudio audio;
};

TEST_F(GunViewTest, TheIdleLoopIsStoredFadedOnDisableAndOverwrittenOnReenable) {
    Gun& gun = MakeGun("Gun");
    gun.gunIdleSound = Host::EventReference("GUN_CHAINSAW_IDLE");
    gun.gunEquipSound = Host::EventReference("GUN_EQUIP_DEFAULT");
    gun.gunIdleSoundFadeTime = 250;
    gun.Object().SetActive(true);
    // Asserted, not just expected, because the lines below index into the list.
    ASSERT_EQ(audio.CallsOf(Kind::PostEvent).size(), 2u);
    EXPECT_EQ(audio.CallsOf(Kind::PostEvent)[0].id, Host::AudioId("GUN_CHAINSAW_IDLE"));
    EXPECT_EQ(audio.CallsOf(Kind::PostEvent)[1].id, Host::AudioId("GUN_EQUIP_DEFAULT"));
    // The loop's playing id is the only link to the running sound, so it is what the fade must
    // use.
    const uint32_t first = gun.gunIdleSoundPlayingId;
    EXPECT_EQ(first, audio.CallsOf(Kind::PostEvent)[0].playingId);

    gun.Object().SetActive(false);
    ASSERT_EQ(audio.CallsOf(Kind::Stop).size(), 1u);
    const auto stop = audio.CallsOf(Kind::Stop)[0];
    EXPECT_EQ(stop.playingId, first);
    EXPECT_EQ(stop.fadeMs, 250);
    EXPECT_EQ(stop.curve, Host::AudioCurve::Logarithmic);
    // The id is not reset to 0 on disable; the next activation replaces it.
    EXPECT_EQ(gun.gunIdleSoundPlayingId, first); // kept

    gun.Object().SetActive(true);
    EXPECT_NE(gun.gunIdleSoundPlayingId, first);
    // Posts 0 and 1 were the first idle and equip sounds, so 2 is the idle loop of the second
    // activation.
    EXPECT_EQ(gun.gunIdleSoundPlayingId, audio.CallsOf(Kind::PostEvent)[2].playingId);
}

// The playing id stays 0 when no idle sound is set, and deactivating with it at 0 sends no stop.
TEST_F(GunViewTest, AGunWithoutSoundsPostsAndStopsNothing) {
    Gun& gun = MakeGun("Quiet");
    gun.Object().SetActive(true);
    gun.Object().SetActive(false);
    gun.PlayShotSound();
    EXPECT_EQ(gun.gunIdleSoundPlayingId, 0u);
    EXPECT_TRUE(audio.CallsOf(Kind::PostEvent).empty());
    EXPECT_TRUE(audio.CallsOf(Kind::Stop).empty());
}

// The order matters: the switch chooses the variant of the shot, so it is set before the event is
// posted, and on the gun's own object so that other guns keep theirs.
TEST_F(GunViewTest, AShotSetsTheTypeSwitchOnTheGunThenPostsTheShot) {
    Gun& gun = MakeGun("Pistol");
    gun.Object().SetActive(true);
    gun.PlayShotSound();
    // Covers activation too, since this gun has neither an idle nor an equip sound.
    EXPECT_TRUE(audio.Calls().empty()) << "no switch, no shot sound";

    gun.gunType = Host::SwitchReference("SW_GUN_TYPE", "GUN_TYPE_PISTOL");
    gun.PlayShotSound();
    ASSERT_EQ(audio.Calls().size(), 2u);
    EXPECT_EQ(audio.Calls()[0].kind, Kind::SetSwitch);
    EXPECT_EQ(audio.Calls()[0].group, Host::AudioId("SW_GUN_TYPE"));
    EXPECT_EQ(audio.Calls()[0].id, Host::AudioId("GUN_TYPE_PISTOL"));
    EXPECT_EQ(audio.Calls()[0].object, gun.Object().Handle());
    EXPECT_EQ(audio.Calls()[1].kind, Kind::PostEvent);
    EXPECT_EQ(audio.PostCount("GUN_SHOT"), 1);
}

TEST_F(GunViewTest, MuzzleRequestsPlayOnceAndWaitWithoutAnEffectsList) {
    game.Group<WeaponVfxSystem>();
    Host::SceneObject& flashObject = game.scene.CreateObject("Flash");
    auto& flash = flashObject.AddBehaviour<Host::ParticleSystem>();
    flash.emitter.playOnAwake = false;
    flash.emitter.looping = false;
    flash.emitter.duration = 1;
    // Stopping with clearing gives a known start: nothing emits until a request is served.
    flash.Stop(true, true); // played on awake
    Gun& withList = MakeGun("With effects");
    // The list is optional. Here it is filled with one effect; the second gun's is left unset,
    // which is a different state from having nothing to play.
    withList.vfx.emplace({HandleOf(flash)});
    Gun& withoutList = MakeGun("Without effects");

    struct Case {
        const char* name;
        Gun* gun;
        bool served;
    };
    // A request is used up only if there is a list to play. With no gun or no list it stays on the
    // holder, waiting.
    for (const Case& c : {Case{"no gun model", nullptr, false}, Case{"no effects list", &withoutList, false},
                          Case{"effects", &withList, true}}) {
        SCOPED_TRACE(c.name);
        const Entity holder = game.world->NewEntity();
        auto& comp = game.Add<GunHolderComp>(holder);
        if (c.gun) comp.gun = HandleOf(*c.gun);
        auto& requests = game.world->GetPool<WeaponVfxComp>();
        for (int i = 0; i < 2; ++i) // two events before the system runs
            if (!requests.Has(holder)) requests.Add(holder);
        game.Frame();
        EXPECT_EQ(requests.Has(holder), !c.served);
        // The effect lasts 1 s, far longer than a frame, so it is still emitting when checked.
        EXPECT_EQ(flash.IsEmitting(), c.served);
        if (c.served) {
            flash.Stop(true, true);
            // A request left behind would start the flash again here. Holders from the earlier
            // cases still have theirs, but their guns cannot reach this effect.
            game.Frame();
            EXPECT_FALSE(flash.IsEmitting()) << "played once";
        }
    }
}

} // namespace
