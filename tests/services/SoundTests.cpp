/*
 * Checks the sound layer from its numeric ids up to the events that scene objects post. The later
 * tests run a real controller and real behaviours in a scene whose audio only records calls, then
 * compare the recorded ids, states and target objects with what is expected. Mute settings come
 * from an in-memory record, so a test can start from any saved JSON. The objects under test are
 * created inactive, filled in and then activated, because activation is what makes them act.
 * Waking the controller already posts two events, so a test that compares a full list of later
 * posts clears the recording first.
 */
#include "host/audio/RecordingAudio.h"
#include "host/scene/Engine.h"
#include "host/scene/SceneObject.h"
#include "services/settings/SettingsPlayerData.h"
#include "services/sound/SoundBehaviours.h"
#include "services/sound/SoundController.h"
#include "services/sound/SoundIds.h"
#include "tests/services/SettingsStore.h"

#include <gtest/gtest.h>

namespace Kestrine {
namespace {

// Hashes each name again at run time and compares it with the constant, so a mistyped constant or
// one paired with the wrong name fails here. Nothing lists the constants automatically: a new one
// is covered only once it has a row in this table.
TEST(SoundIds, EveryIdIsTheHashOfItsLowerCasedProjectName) {
    struct Case {
        // The text that gets hashed, written in lower case already. It can't always be read off
        // the constant's name: MASTER_AUDIO_BUS is hashed from "master audio bus", with spaces.
        const char* name;
        uint32_t id;
    };
    // "none" has three rows, one for each state group, and all of them expect the same hash,
    // because only the name goes into it. A state id therefore says which state is meant only
    // together with its group id.
    const Case cases[] = {
        {"ambience_city", SoundEventIds::AMBIENCE_CITY},
        {"ambience_construction", SoundEventIds::AMBIENCE_CONSTRUCTION},
        {"ambience_house", SoundEventIds::AMBIENCE_HOUSE},
        {"ambience_ocean", SoundEventIds::AMBIENCE_OCEAN},
        {"car_ambulance_siren_start", SoundEventIds::CAR_AMBULANCE_SIREN_START},
        {"car_ambulance_siren_stop", SoundEventIds::CAR_AMBULANCE_SIREN_STOP},
        {"car_brake", SoundEventIds::CAR_BRAKE},
        {"car_collision", SoundEventIds::CAR_COLLISION},
        {"car_engine_npc_start", SoundEventIds::CAR_ENGINE_NPC_START},
        {"car_engine_npc_stop", SoundEventIds::CAR_ENGINE_NPC_STOP},
        {"car_engine_start", SoundEventIds::CAR_ENGINE_START},
        {"car_engine_stop", SoundEventIds::CAR_ENGINE_STOP},
        {"car_police_siren_start", SoundEventIds::CAR_POLICE_SIREN_START},
        {"car_police_siren_stop", SoundEventIds::CAR_POLICE_SIREN_STOP},
        {"car_steering_start", SoundEventIds::CAR_STEERING_START},
        {"car_steering_stop", SoundEventIds::CAR_STEERING_STOP},
        {"car_tank_shot", SoundEventIds::CAR_TANK_SHOT},
        {"cts_char_talk_ded", SoundEventIds::CTS_CHAR_TALK_DED},
        {"cts_char_talk_player", SoundEventIds::CTS_CHAR_TALK_PLAYER},
        {"effect_explosion_car", SoundEventIds::EFFECT_EXPLOSION_CAR},
        {"effect_fire_start", SoundEventIds::EFFECT_FIRE_START},
        {"effect_fire_stop", SoundEventIds::EFFECT_FIRE_STOP},
        {"effect_glass_break", SoundEventIds::EFFECT_GLASS_BREAK},
        {"effect_smoke_start", SoundEventIds::EFFECT_SMOKE_START},
        {"effect_smoke_stop", SoundEventIds::EFFECT_SMOKE_STOP},
        {"effect_water_start", SoundEventIds::EFFECT_WATER_START},
        {"effect_water_stop", SoundEventIds::EFFECT_WATER_STOP},
        {"event_empty", SoundEventIds::EVENT_EMPTY},
        {"gun_chainsaw_idle", SoundEventIds::GUN_CHAINSAW_IDLE},
        {"gun_equip_bat", SoundEventIds::GUN_EQUIP_BAT},
        {"gun_equip_default", SoundEventIds::GUN_EQUIP_DEFAULT},
        {"gun_shot", SoundEventIds::GUN_SHOT},
        {"master_volume_reset", SoundEventIds::MASTER_VOLUME_RESET},
        {"master_volume_silence", SoundEventIds::MASTER_VOLUME_SILENCE},
        {"npc_damage", SoundEventIds::NPC_DAMAGE},
        {"npc_talking", SoundEventIds::NPC_TALKING},
        {"player_car_hit", SoundEventIds::PLAYER_CAR_HIT},
        {"player_footstep", SoundEventIds::PLAYER_FOOTSTEP},
        {"player_punch", SoundEventIds::PLAYER_PUNCH},
        {"sfx_volume_reset", SoundEventIds::SFX_VOLUME_RESET},
        {"sfx_volume_silence", SoundEventIds::SFX_VOLUME_SILENCE},
        {"ui_button_click", SoundEventIds::UI_BUTTON_CLICK},
        {"ui_checkpoint", SoundEventIds::UI_CHECKPOINT},
        {"ui_currency_up", SoundEventIds::UI_CURRENCY_UP},
        {"ui_done", SoundEventIds::UI_DONE},
        {"ui_info", SoundEventIds::UI_INFO},
        {"ui_levelup", SoundEventIds::UI_LEVELUP},
        {"ui_levelup_char", SoundEventIds::UI_LEVELUP_CHAR},
        {"ui_mission_failed", SoundEventIds::UI_MISSION_FAILED},
        {"ui_phone_message", SoundEventIds::UI_PHONE_MESSAGE},
        {"ui_phone_ring_loop_start", SoundEventIds::UI_PHONE_RING_LOOP_START},
        {"ui_phone_ring_loop_stop", SoundEventIds::UI_PHONE_RING_LOOP_STOP},
        {"ui_pick_money", SoundEventIds::UI_PICK_MONEY},
        {"ui_quest_add", SoundEventIds::UI_QUEST_ADD},
        {"ui_quest_complete", SoundEventIds::UI_QUEST_COMPLETE},
        {"ui_questitem_close", SoundEventIds::UI_QUESTITEM_CLOSE},
        {"ui_questitem_open", SoundEventIds::UI_QUESTITEM_OPEN},
        {"ui_salute", SoundEventIds::UI_SALUTE},
        {"ui_spawn_money", SoundEventIds::UI_SPAWN_MONEY},
        {"ui_type", SoundEventIds::UI_TYPE},
        {"ui_type_loop_start", SoundEventIds::UI_TYPE_LOOP_START},
        {"ui_type_loop_stop", SoundEventIds::UI_TYPE_LOOP_STOP},
        {"ui_wantedstar", SoundEventIds::UI_WANTEDSTAR},
        {"ui_wasted", SoundEventIds::UI_WASTED},
        {"ui_xp_fill", SoundEventIds::UI_XP_FILL},
        {"st_ambience_location", SoundStateIds::ST_AMBIENCE_LOCATION::GROUP},
        {"ambience_location_city", SoundStateIds::ST_AMBIENCE_LOCATION::STATE::AMBIENCE_LOCATION_CITY},
        {"ambience_location_house", SoundStateIds::ST_AMBIENCE_LOCATION::STATE::AMBIENCE_LOCATION_HOUSE},
        {"ambience_location_ocean", SoundStateIds::ST_AMBIENCE_LOCATION::STATE::AMBIENCE_LOCATION_OCEAN},
        {"none", SoundStateIds::ST_AMBIENCE_LOCATION::STATE::NONE},
        {"st_game_view", SoundStateIds::ST_GAME_VIEW::GROUP},
        {"game_view_cutscene", SoundStateIds::ST_GAME_VIEW::STATE::GAME_VIEW_CUTSCENE},
        {"game_view_main", SoundStateIds::ST_GAME_VIEW::STATE::GAME_VIEW_MAIN},
        {"game_view_wasted", SoundStateIds::ST_GAME_VIEW::STATE::GAME_VIEW_WASTED},
        {"game_view_window", SoundStateIds::ST_GAME_VIEW::STATE::GAME_VIEW_WINDOW},
        {"none", SoundStateIds::ST_GAME_VIEW::STATE::NONE},
        {"st_player_location", SoundStateIds::ST_PLAYER_LOCATION::GROUP},
        {"none", SoundStateIds::ST_PLAYER_LOCATION::STATE::NONE},
        {"player_location_car", SoundStateIds::ST_PLAYER_LOCATION::STATE::PLAYER_LOCATION_CAR},
        {"player_location_house", SoundStateIds::ST_PLAYER_LOCATION::STATE::PLAYER_LOCATION_HOUSE},
        {"player_location_outside", SoundStateIds::ST_PLAYER_LOCATION::STATE::PLAYER_LOCATION_OUTSIDE},
        {"sw_car_type", SoundSwitchIds::SW_CAR_TYPE::GROUP},
        {"car_type_bad", SoundSwitchIds::SW_CAR_TYPE::SWITCH::CAR_TYPE_BAD},
        {"car_type_electric", SoundSwitchIds::SW_CAR_TYPE::SWITCH::CAR_TYPE_ELECTRIC},
        {"car_type_normal", SoundSwitchIds::SW_CAR_TYPE::SWITCH::CAR_TYPE_NORMAL},
        {"car_type_sport", SoundSwitchIds::SW_CAR_TYPE::SWITCH::CAR_TYPE_SPORT},
        {"car_type_tank", SoundSwitchIds::SW_CAR_TYPE::SWITCH::CAR_TYPE_TANK},
        {"car_type_truck", SoundSwitchIds::SW_CAR_TYPE::SWITCH::CAR_TYPE_TRUCK},
        {"sw_collision_force", SoundSwitchIds::SW_COLLISION_FORCE::GROUP},
        {"collision_force_hard", SoundSwitchIds::SW_COLLISION_FORCE::SWITCH::COLLISION_FORCE_HARD},
        {"collision_force_mid", SoundSwitchIds::SW_COLLISION_FORCE::SWITCH::COLLISION_FORCE_MID},
        {"collision_force_soft", SoundSwitchIds::SW_COLLISION_FORCE::SWITCH::COLLISION_FORCE_SOFT},
        {"sw_collision_surface", SoundSwitchIds::SW_COLLISION_SURFACE::GROUP},
        {"collision_surface_npc", SoundSwitchIds::SW_COLLISION_SURFACE::SWITCH::COLLISION_SURFACE_NPC},
        {"collision_surface_obstacle", SoundSwitchIds::SW_COLLISION_SURFACE::SWITCH::COLLISION_SURFACE_OBSTACLE},
        {"collision_surface_road", SoundSwitchIds::SW_COLLISION_SURFACE::SWITCH::COLLISION_SURFACE_ROAD},
        {"collision_surface_traffic", SoundSwitchIds::SW_COLLISION_SURFACE::SWITCH::COLLISION_SURFACE_TRAFFIC},
        {"sw_gun_type", SoundSwitchIds::SW_GUN_TYPE::GROUP},
        {"gun_type_ak47", SoundSwitchIds::SW_GUN_TYPE::SWITCH::GUN_TYPE_AK47},
        {"gun_type_bat", SoundSwitchIds::SW_GUN_TYPE::SWITCH::GUN_TYPE_BAT},
        {"gun_type_chainsaw", SoundSwitchIds::SW_GUN_TYPE::SWITCH::GUN_TYPE_CHAINSAW},
        {"gun_type_empty", SoundSwitchIds::SW_GUN_TYPE::SWITCH::GUN_TYPE_EMPTY},
        {"gun_type_minigun", SoundSwitchIds::SW_GUN_TYPE::SWITCH::GUN_TYPE_MINIGUN},
        {"gun_type_pistol", SoundSwitchIds::SW_GUN_TYPE::SWITCH::GUN_TYPE_PISTOL},
        {"gun_type_rocket", SoundSwitchIds::SW_GUN_TYPE::SWITCH::GUN_TYPE_ROCKET},
        {"gun_type_shotgun", SoundSwitchIds::SW_GUN_TYPE::SWITCH::GUN_TYPE_SHOTGUN},
        {"gun_type_uzi", SoundSwitchIds::SW_GUN_TYPE::SWITCH::GUN_TYPE_UZI},
        {"sw_npc_type", SoundSwitchIds::SW_NPC_TYPE::GROUP},
        {"npc_type_cop", SoundSwitchIds::SW_NPC_TYPE::SWITCH::NPC_TYPE_COP},
        {"npc_type_man01", SoundSwitchIds::SW_NPC_TYPE::SWITCH::NPC_TYPE_MAN01},
        {"npc_type_man02", SoundSwitchIds::SW_NPC_TYPE::SWITCH::NPC_TYPE_MAN02},
        {"npc_type_oldman", SoundSwitchIds::SW_NPC_TYPE::SWITCH::NPC_TYPE_OLDMAN},
        {"npc_type_woman", SoundSwitchIds::SW_NPC_TYPE::SWITCH::NPC_TYPE_WOMAN},
        {"rtpc_car_load", SoundParameterIds::RTPC_CAR_LOAD},
        {"rtpc_car_speed", SoundParameterIds::RTPC_CAR_SPEED},
        {"rtpc_car_steering", SoundParameterIds::RTPC_CAR_STEERING},
        {"rtpc_collision_force", SoundParameterIds::RTPC_COLLISION_FORCE},
        {"init", SoundBankIds::INIT},
        {"master", SoundBankIds::MASTER},
        {"bus_ambience", SoundBusIds::BUS_AMBIENCE},
        {"bus_car", SoundBusIds::BUS_CAR},
        {"bus_effects", SoundBusIds::BUS_EFFECTS},
        {"bus_guns", SoundBusIds::BUS_GUNS},
        {"bus_nonworld", SoundBusIds::BUS_NONWORLD},
        {"bus_npc", SoundBusIds::BUS_NPC},
        {"bus_player", SoundBusIds::BUS_PLAYER},
        {"bus_world", SoundBusIds::BUS_WORLD},
        {"master audio bus", SoundBusIds::MASTER_AUDIO_BUS},
        {"sfx", SoundBusIds::SFX},
        {"rev_city", SoundAuxBusIds::REV_CITY},
        {"no_output", SoundDeviceIds::NO_OUTPUT},
        {"system", SoundDeviceIds::SYSTEM},
    };
    // A mismatch doesn't stop the loop, and the name is printed with it, so one run shows every
    // wrong row.
    for (const Case& c : cases) EXPECT_EQ(Host::AudioId(c.name), c.id) << c.name;
    // The table would still agree if the hash function and the constants changed together. These
    // two fixed numbers would not, so they pin the hash itself.
    EXPECT_EQ(SoundEventIds::UI_BUTTON_CLICK, 0x63366687u);
    EXPECT_EQ(SoundBusIds::MASTER_AUDIO_BUS, 0xE2B7BC37u);
    // The same name in different groups gives one id, so code must not tell groups apart by their
    // NONE value.
    EXPECT_EQ(SoundStateIds::ST_GAME_VIEW::STATE::NONE, SoundStateIds::ST_PLAYER_LOCATION::STATE::NONE);
}

// Follows the saved text through a change, a repeated value and another change. The setters save
// by themselves; the test makes no separate save call.
TEST(SettingsPlayerData, AWriteSavesOnlyWhenTheValueChanges) {
    // Only one of the three fields is in the saved text. The other two must start as false, which
    // the first save below shows for MuteMusic.
    Testing::SettingsStore store(R"({"DisableVibro": true})");
    SettingsPlayerData& settings = store.Settings();
    EXPECT_TRUE(settings.DisableVibro());
    settings.SetMuteSounds(true);
    // The whole record is written, not just the changed field. The comparison is of exact text, so
    // field order and the lack of spaces count too: the input had a space after its colon, the
    // saved form has none.
    EXPECT_EQ(store.Saved(), R"({"MuteSounds":true,"MuteMusic":false,"DisableVibro":true})");
    // Puts a marker in the store behind the record's back. Any save would replace it, so finding
    // it intact proves that none happened.
    store.store->SetString("PlayerData_SettingsPlayerData", "untouched");
    settings.SetMuteSounds(true); // the same value: no save
    EXPECT_EQ(store.Saved(), "untouched");
    // A real change writes again from the values in memory: the marker disappears, and MuteSounds
    // is still true from the earlier write.
    settings.SetMuteMusic(true);
    EXPECT_EQ(store.Saved(), R"({"MuteSounds":true,"MuteMusic":true,"DisableVibro":true})");
}

// The shared set-up of the controller and behaviour tests: one engine, one recording and one
// settings record, with a controller that is already awake when the constructor returns.
struct SoundScene {
    Host::Engine engine;
    Host::RecordingAudio audio;
    Testing::SettingsStore settings;
    // Points at the behaviour the constructor adds to the scene's object; this struct doesn't
    // delete it.
    SoundController* controller = nullptr;

    // `saved` goes straight to the settings store, where an empty string means that nothing is
    // stored, as for a new player.
    explicit SoundScene(const std::string& saved = {}) : settings(saved) {
        engine.GetScene().SetRethrow(true);
        // Attached before the controller wakes, so that the events it posts on waking are in the
        // recording.
        audio.Attach(engine);
        // Created inactive, so that adding the controller doesn't wake it before it has its
        // settings.
        Host::SceneObject& object = engine.GetScene().CreateObject("SoundController", nullptr, false);
        controller = &object.AddBehaviour<SoundController>();
        // Must come before SetActive(true): the controller reads the saved mutes as it wakes.
        controller->UseSettings(settings.Settings());
        object.SetActive(true);
    }
    // The ids of the posted events in call order. Other kinds of call, such as stopping all
    // sounds, are left out, and so is the object each event was posted on.
    std::vector<uint32_t> Posted() const {
        std::vector<uint32_t> ids;
        for (const auto& call : audio.CallsOf(Host::RecordingAudio::Kind::PostEvent)) ids.push_back(call.id);
        return ids;
    }
};

// Covers all four combinations of the two mutes. An unmuted setting posts its own event too, so
// waking gives two posts in every case, sound effects first and music second.
TEST(SoundController, BothSavedMutesApplyWhenItWakes) {
    struct Case {
        const char* saved;
        std::vector<uint32_t> posted;
    };
    // The music events have no row in the id table above, so they are hashed from their names
    // here. In the third row only music is muted: the effects get SFX_VOLUME_RESET, then
    // mute_music follows.
    const Case cases[] = {
        {"", {SoundEventIds::SFX_VOLUME_RESET, Host::AudioId("unmute_music")}},
        {R"({"MuteSounds": true})", {SoundEventIds::SFX_VOLUME_SILENCE, Host::AudioId("unmute_music")}},
        {R"({"MuteMusic": true})", {SoundEventIds::SFX_VOLUME_RESET, Host::AudioId("mute_music")}},
        {R"({"MuteSounds": true, "MuteMusic": true})",
         {SoundEventIds::SFX_VOLUME_SILENCE, Host::AudioId("mute_music")}},
    };
    for (const Case& c : cases) {
        // A new scene for each case, so that no posts or settings carry over from the previous
        // one.
        SoundScene scene(c.saved);
        EXPECT_EQ(scene.Posted(), c.posted) << c.saved;
        // Looks at every recorded call, not only the posts: whatever the controller does on waking
        // must target its own object.
        for (const auto& call : scene.audio.Calls()) EXPECT_EQ(call.object, scene.controller->Object().Handle());
    }
}

// The controller posts on each write, unlike the settings record, which skips saving an equal
// value.
TEST(SoundController, WritesPostEveryTimeAndPausesAreNotCounted) {
    SoundScene scene;
    // Drops the two posts made on waking, which would otherwise head the list compared below.
    scene.audio.Clear();
    scene.controller->SetMuteSounds(false); // the value it has: posted again
    scene.controller->SetMuteMusic(true);
    EXPECT_TRUE(scene.controller->MuteMusic());
    // Two pauses and a single resume: if pauses were counted, one would still be open and the
    // resume would post nothing. Instead each call posts, giving silence, silence, reset.
    scene.controller->SetAudioPaused(true);
    scene.controller->SetAudioPaused(true);
    scene.controller->SetAudioPaused(false);
    // Five writes give exactly five posts in call order, so each setter posts only its own event.
    EXPECT_EQ(scene.Posted(),
              (std::vector<uint32_t>{SoundEventIds::SFX_VOLUME_RESET, Host::AudioId("mute_music"),
                                     SoundEventIds::MASTER_VOLUME_SILENCE, SoundEventIds::MASTER_VOLUME_SILENCE,
                                     SoundEventIds::MASTER_VOLUME_RESET}));
}

TEST(SoundBehaviours, PostOnlyValidReferencesOnTheirObject) {
    SoundScene scene;
    Host::Scene& world = scene.engine.GetScene();
    Host::SceneObject& object = world.CreateObject("Speaker", nullptr, false);
    auto& onAnimation = object.AddBehaviour<SoundOnAnimation>();
    // Two entries share the name "Step" and only the first may play, so player_punch must not
    // appear in the result. "Hit" matches an entry whose reference was never set.
    onAnimation.animationEvents = {{"Step", Host::EventReference("player_footstep")},
                                   {"Step", Host::EventReference("player_punch")},
                                   {"Hit", Host::EventReference()}};
    auto& toggle = object.AddBehaviour<SoundOnEnableDisable>();
    toggle.soundOnEnable = Host::EventReference(SoundEventIds::EVENT_EMPTY);
    toggle.soundOnDisable = Host::EventReference("ambience_city");
    object.SetActive(true);
    // Clears the controller's wake-up posts and anything posted by activating the speaker, so what
    // happens on enabling is not checked here.
    scene.audio.Clear();

    onAnimation.PlayClip("Step");
    onAnimation.PlayClip("Hit");  // an unset reference
    onAnimation.PlayClip("step"); // names match exactly
    // Deactivating the object sets off soundOnDisable, which gives the last post in the list.
    object.SetActive(false);
    // Three clips and one deactivation leave two posts: the first "Step" entry and the disable
    // event.
    EXPECT_EQ(scene.Posted(), (std::vector<uint32_t>{SoundEventIds::PLAYER_FOOTSTEP, SoundEventIds::AMBIENCE_CITY}));
    // The controller lives in the same scene, so this also shows that the behaviours post on the
    // speaker and not on the controller's object.
    for (const auto& call : scene.audio.Calls()) EXPECT_EQ(call.object, object.Handle());
}

// Activating the object starts the cutscene and deactivating it ends it; no frame is run in
// between.
TEST(SoundBehaviours, ACutsceneThatEndsRestoresTheMainStates) {
    using S = SoundStateIds;
    SoundScene scene;
    Host::SceneObject& object = scene.engine.GetScene().CreateObject("Cutscene", nullptr, false);
    auto& cutscene = object.AddBehaviour<SoundOnCutscene>();
    // Each state is a pair of group id and state id. House and ocean are chosen to differ from the
    // outside and city expected at the end, so a state left unrestored would show.
    cutscene.playerLocationState = {S::ST_PLAYER_LOCATION::GROUP, S::ST_PLAYER_LOCATION::STATE::PLAYER_LOCATION_HOUSE};
    cutscene.ambLocationState = {S::ST_AMBIENCE_LOCATION::GROUP,
                                 S::ST_AMBIENCE_LOCATION::STATE::AMBIENCE_LOCATION_OCEAN};
    cutscene.ambSoundEvent = Host::EventReference("ambience_ocean");
    object.SetActive(true);
    // The cutscene view isn't among the fields set above; the behaviour brings it in itself.
    EXPECT_EQ(scene.audio.StateOf(S::ST_GAME_VIEW::GROUP), S::ST_GAME_VIEW::STATE::GAME_VIEW_CUTSCENE);
    EXPECT_EQ(scene.audio.StateOf(S::ST_AMBIENCE_LOCATION::GROUP),
              S::ST_AMBIENCE_LOCATION::STATE::AMBIENCE_LOCATION_OCEAN);
    EXPECT_EQ(scene.audio.PostCount("ambience_ocean"), 1);
    object.SetActive(false);
    // The test never set the main, city or outside states itself, so the behaviour must set them
    // when it ends.
    EXPECT_EQ(scene.audio.StateOf(S::ST_GAME_VIEW::GROUP), S::ST_GAME_VIEW::STATE::GAME_VIEW_MAIN);
    EXPECT_EQ(scene.audio.StateOf(S::ST_AMBIENCE_LOCATION::GROUP),
              S::ST_AMBIENCE_LOCATION::STATE::AMBIENCE_LOCATION_CITY);
    EXPECT_EQ(scene.audio.StateOf(S::ST_PLAYER_LOCATION::GROUP), S::ST_PLAYER_LOCATION::STATE::PLAYER_LOCATION_OUTSIDE);
    // The recording was not cleared in this test, so this is the total since the scene was built:
    // one stop for the whole cutscene.
    EXPECT_EQ(scene.audio.CallsOf(Host::RecordingAudio::Kind::StopAll).size(), 1u);
}

} // namespace
} // namespace Kestrine
