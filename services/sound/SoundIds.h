// The sound project's ids: FNV-1 hashes (host/audio/AudioId.h) of the project's
// names, lower-cased. Members are the names upper-cased, spaces as underscores.
// Written out as numbers so a test can check each against its name.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace Kestrine {

// The 65 events stand in the order of their lower-cased names, which is why UI_QUEST_COMPLETE
// precedes UI_QUESTITEM_CLOSE: '_' sorts before 'i'. kSoundEventNames repeats these names in the
// same order and appends mute_music and unmute_music, giving its size of 67. A new event needs a
// constant here, its name there and a size of 68. Raising the size without adding the name still
// compiles and leaves an empty string_view at the end; adding the name without raising the size
// does not compile.
struct SoundEventIds {
    static constexpr uint32_t AMBIENCE_CITY = 0xE4599E41u;
    static constexpr uint32_t AMBIENCE_CONSTRUCTION = 0x7E8471BBu;
    static constexpr uint32_t AMBIENCE_HOUSE = 0x48E5C4B0u;
    static constexpr uint32_t AMBIENCE_OCEAN = 0x0EE367BEu;
    // START and STOP events are separate names with unrelated hashes, here 0xDD109085 and
    // 0x8163D527. Neither id can be worked out from the other, so code that starts a sound must
    // also know the STOP constant.
    static constexpr uint32_t CAR_AMBULANCE_SIREN_START = 0xDD109085u;
    static constexpr uint32_t CAR_AMBULANCE_SIREN_STOP = 0x8163D527u;
    static constexpr uint32_t CAR_BRAKE = 0xF3BCC0D9u;
    static constexpr uint32_t CAR_COLLISION = 0xBDBE90A0u;
    static constexpr uint32_t CAR_ENGINE_NPC_START = 0x4C03D56Bu;
    static constexpr uint32_t CAR_ENGINE_NPC_STOP = 0x4AD23589u;
    static constexpr uint32_t CAR_ENGINE_START = 0xDC503D47u;
    static constexpr uint32_t CAR_ENGINE_STOP = 0x9CEAAFEDu;
    static constexpr uint32_t CAR_POLICE_SIREN_START = 0x23E6EB09u;
    static constexpr uint32_t CAR_POLICE_SIREN_STOP = 0x6689B2A3u;
    static constexpr uint32_t CAR_STEERING_START = 0xC0DBED6Cu;
    static constexpr uint32_t CAR_STEERING_STOP = 0x94C2D780u;
    static constexpr uint32_t CAR_TANK_SHOT = 0x31D10D27u;
    static constexpr uint32_t CTS_CHAR_TALK_DED = 0x5E6668D1u;
    static constexpr uint32_t CTS_CHAR_TALK_PLAYER = 0x7E7455F9u;
    static constexpr uint32_t EFFECT_EXPLOSION_CAR = 0xAA60E1F9u;
    static constexpr uint32_t EFFECT_FIRE_START = 0x69FCE970u;
    static constexpr uint32_t EFFECT_FIRE_STOP = 0x26761BDCu;
    static constexpr uint32_t EFFECT_GLASS_BREAK = 0x44541D7Fu;
    static constexpr uint32_t EFFECT_SMOKE_START = 0x29060FADu;
    static constexpr uint32_t EFFECT_SMOKE_STOP = 0x021D32EFu;
    static constexpr uint32_t EFFECT_WATER_START = 0x13E8B34Bu;
    static constexpr uint32_t EFFECT_WATER_STOP = 0x18E533E9u;
    // An ordinary nonzero id, so a check against 0 does not catch it. PostUnlessEmpty compares
    // with this constant to keep it from being posted.
    static constexpr uint32_t EVENT_EMPTY = 0xD3864D69u;
    static constexpr uint32_t GUN_CHAINSAW_IDLE = 0xC4B9934Fu;
    static constexpr uint32_t GUN_EQUIP_BAT = 0x12C1E0C8u;
    static constexpr uint32_t GUN_EQUIP_DEFAULT = 0x602F0D9Au;
    static constexpr uint32_t GUN_SHOT = 0xDA865AD4u;
    // SoundController::SetAudioPaused posts this to resume and MASTER_VOLUME_SILENCE to pause. The
    // pair is separate from the SFX_VOLUME events, so pausing leaves the saved mute settings
    // untouched.
    static constexpr uint32_t MASTER_VOLUME_RESET = 0x496C16D8u;
    static constexpr uint32_t MASTER_VOLUME_SILENCE = 0x3353AD4Cu;
    static constexpr uint32_t NPC_DAMAGE = 0x88432756u;
    static constexpr uint32_t NPC_TALKING = 0xF76C8E75u;
    static constexpr uint32_t PLAYER_CAR_HIT = 0xA1C0CE93u;
    static constexpr uint32_t PLAYER_FOOTSTEP = 0x923BCB33u;
    static constexpr uint32_t PLAYER_PUNCH = 0xE762BAEFu;
    // SoundController posts this or SFX_VOLUME_SILENCE whenever it wakes, as well as when the
    // setting is changed.
    static constexpr uint32_t SFX_VOLUME_RESET = 0xB4F60387u;
    static constexpr uint32_t SFX_VOLUME_SILENCE = 0x8E341387u;
    static constexpr uint32_t UI_BUTTON_CLICK = 0x63366687u;
    static constexpr uint32_t UI_CHECKPOINT = 0xF7057AE0u;
    static constexpr uint32_t UI_CURRENCY_UP = 0xB1FD6D21u;
    static constexpr uint32_t UI_DONE = 0xB1DBC0A2u;
    static constexpr uint32_t UI_INFO = 0x4493210Au;
    static constexpr uint32_t UI_LEVELUP = 0x74906C7Bu;
    static constexpr uint32_t UI_LEVELUP_CHAR = 0xF1E735AAu;
    static constexpr uint32_t UI_MISSION_FAILED = 0x98005384u;
    static constexpr uint32_t UI_PHONE_MESSAGE = 0x78AA184Eu;
    static constexpr uint32_t UI_PHONE_RING_LOOP_START = 0x3A85AE81u;
    static constexpr uint32_t UI_PHONE_RING_LOOP_STOP = 0x49B6053Bu;
    static constexpr uint32_t UI_PICK_MONEY = 0xD34295ACu;
    static constexpr uint32_t UI_QUEST_ADD = 0xB56C67BCu;
    static constexpr uint32_t UI_QUEST_COMPLETE = 0x6DE3B836u;
    static constexpr uint32_t UI_QUESTITEM_CLOSE = 0xB67F9D74u;
    static constexpr uint32_t UI_QUESTITEM_OPEN = 0xF8047F90u;
    static constexpr uint32_t UI_SALUTE = 0x3228CE7Eu;
    static constexpr uint32_t UI_SPAWN_MONEY = 0x09E37D22u;
    static constexpr uint32_t UI_TYPE = 0xCE94380Au;
    static constexpr uint32_t UI_TYPE_LOOP_START = 0x72DDFAD6u;
    static constexpr uint32_t UI_TYPE_LOOP_STOP = 0xBDB1B8D6u;
    static constexpr uint32_t UI_WANTEDSTAR = 0x0FF35913u;
    static constexpr uint32_t UI_WASTED = 0xFA2AFF30u;
    static constexpr uint32_t UI_XP_FILL = 0xF6FA55BEu;
};

// Each inner struct is one state group: GROUP is the id of the group itself, and STATE holds the
// values it can take. Setting a state takes both ids, group first. Both are plain uint32_t, so the
// compiler accepts them swapped, or a state paired with another group's id; take both from the
// same inner struct.
struct SoundStateIds {
    // AmbienceTrigger passes this GROUP with whatever state id its reference holds, so references
    // given to a trigger should name one of the states below.
    struct ST_AMBIENCE_LOCATION {
        static constexpr uint32_t GROUP = 0xF69A3157u;
        struct STATE {
            // Set at level start and again whenever a SoundOnCutscene is disabled.
            static constexpr uint32_t AMBIENCE_LOCATION_CITY = 0xABAA6951u;
            static constexpr uint32_t AMBIENCE_LOCATION_HOUSE = 0x3EB1F7A0u;
            static constexpr uint32_t AMBIENCE_LOCATION_OCEAN = 0xAA1449EEu;
            // The same value appears in all three groups because the id is a hash of the name
            // alone, and the name is the same. A NONE id therefore does not tell which group it
            // belongs to. It is also nonzero, so the SetState helper passes it on, whereas a 0 is
            // dropped.
            static constexpr uint32_t NONE = 0x2CA33BDBu;
        };
    };
    // SoundLevelInitializer starts in GAME_VIEW_MAIN; SoundOnCutscene switches to
    // GAME_VIEW_CUTSCENE and back. The view is a single value per group, so setting one replaces
    // the other rather than stacking on it.
    struct ST_GAME_VIEW {
        static constexpr uint32_t GROUP = 0x50C1EE9Bu;
        struct STATE {
            static constexpr uint32_t GAME_VIEW_CUTSCENE = 0x65546808u;
            static constexpr uint32_t GAME_VIEW_MAIN = 0x6F0C50FFu;
            static constexpr uint32_t GAME_VIEW_WASTED = 0xACE8D1CEu;
            static constexpr uint32_t GAME_VIEW_WINDOW = 0x6FE4D314u;
            static constexpr uint32_t NONE = 0x2CA33BDBu;
        };
    };
    struct ST_PLAYER_LOCATION {
        static constexpr uint32_t GROUP = 0xC41B8402u;
        struct STATE {
            // First here but last in the other groups, since the members follow the order of their
            // names.
            static constexpr uint32_t NONE = 0x2CA33BDBu;
            static constexpr uint32_t PLAYER_LOCATION_CAR = 0x2B4625F7u;
            static constexpr uint32_t PLAYER_LOCATION_HOUSE = 0xAB81E33Du;
            // Both the level's starting value and the one a cutscene leaves behind when it is
            // disabled.
            static constexpr uint32_t PLAYER_LOCATION_OUTSIDE = 0xF5E8BAC0u;
        };
    };
};

// Laid out like SoundStateIds, with SWITCH in place of STATE. The values repeat their group's
// prefix (CAR_TYPE_, GUN_TYPE_ and so on), and that prefix is part of the hashed name. Values of
// different groups thus get different ids, unlike the shared NONE of the states.
struct SoundSwitchIds {
    struct SW_CAR_TYPE {
        static constexpr uint32_t GROUP = 0x56FE99DBu;
        struct SWITCH {
            static constexpr uint32_t CAR_TYPE_BAD = 0x4D6EEE90u;
            static constexpr uint32_t CAR_TYPE_ELECTRIC = 0xB774AC22u;
            static constexpr uint32_t CAR_TYPE_NORMAL = 0x2633B65Eu;
            static constexpr uint32_t CAR_TYPE_SPORT = 0x3FDE6A97u;
            static constexpr uint32_t CAR_TYPE_TANK = 0xA1E2E0CBu;
            static constexpr uint32_t CAR_TYPE_TRUCK = 0x8EEADC10u;
        };
    };
    // Not the same id as RTPC_COLLISION_FORCE: the prefix is hashed too, giving 0x05251C36 for
    // this group and 0x04B13A31 for the parameter.
    struct SW_COLLISION_FORCE {
        static constexpr uint32_t GROUP = 0x05251C36u;
        struct SWITCH {
            static constexpr uint32_t COLLISION_FORCE_HARD = 0x4F55FB91u;
            static constexpr uint32_t COLLISION_FORCE_MID = 0x2653E000u;
            static constexpr uint32_t COLLISION_FORCE_SOFT = 0x315D8ADAu;
        };
    };
    struct SW_COLLISION_SURFACE {
        static constexpr uint32_t GROUP = 0xD5C0BE96u;
        struct SWITCH {
            static constexpr uint32_t COLLISION_SURFACE_NPC = 0x0EFAC9DFu;
            static constexpr uint32_t COLLISION_SURFACE_OBSTACLE = 0xAC231DF1u;
            static constexpr uint32_t COLLISION_SURFACE_ROAD = 0x04267D20u;
            static constexpr uint32_t COLLISION_SURFACE_TRAFFIC = 0x390DA5D5u;
        };
    };
    struct SW_GUN_TYPE {
        static constexpr uint32_t GROUP = 0xD586A7D7u;
        struct SWITCH {
            static constexpr uint32_t GUN_TYPE_AK47 = 0x5065A958u;
            static constexpr uint32_t GUN_TYPE_BAT = 0xCF3B37ACu;
            static constexpr uint32_t GUN_TYPE_CHAINSAW = 0xC8971211u;
            // Unrelated to EVENT_EMPTY: this is a switch value with its own id, and
            // PostUnlessEmpty does not test for it.
            static constexpr uint32_t GUN_TYPE_EMPTY = 0xA7D65A3Eu;
            static constexpr uint32_t GUN_TYPE_MINIGUN = 0x9A6880DCu;
            static constexpr uint32_t GUN_TYPE_PISTOL = 0x51BEDBFEu;
            static constexpr uint32_t GUN_TYPE_ROCKET = 0x3A35E8C3u;
            static constexpr uint32_t GUN_TYPE_SHOTGUN = 0x4744063Bu;
            static constexpr uint32_t GUN_TYPE_UZI = 0xE01681ABu;
        };
    };
    struct SW_NPC_TYPE {
        static constexpr uint32_t GROUP = 0x158A0AC2u;
        struct SWITCH {
            static constexpr uint32_t NPC_TYPE_COP = 0x565891B6u;
            // FNV-1 multiplies first and mixes in the byte last, so names that differ only in
            // their final character get ids that differ only in the low byte. For MAN01, 0x58 ^
            // '1' (0x31) gives 0x69; for MAN02, 0x58 ^ '2' (0x32) gives 0x6A. Such neighbouring
            // ids are no sign of a typing error.
            static constexpr uint32_t NPC_TYPE_MAN01 = 0x95A51069u;
            static constexpr uint32_t NPC_TYPE_MAN02 = 0x95A5106Au;
            static constexpr uint32_t NPC_TYPE_OLDMAN = 0x1A65F1F1u;
            static constexpr uint32_t NPC_TYPE_WOMAN = 0xF62DE172u;
        };
    };
};

// Only the ids are kept here; nothing in this table states the range or unit of a parameter's
// value, so a caller has to know it from elsewhere.
struct SoundParameterIds {
    static constexpr uint32_t RTPC_CAR_LOAD = 0x6C59DD46u;
    static constexpr uint32_t RTPC_CAR_SPEED = 0x929E85CFu;
    static constexpr uint32_t RTPC_CAR_STEERING = 0x5873EC93u;
    static constexpr uint32_t RTPC_COLLISION_FORCE = 0x04B13A31u;
};

// MASTER is the id of a bank and differs from MASTER_AUDIO_BUS, the id of a bus. The separate
// structs keep the kinds apart for the reader only, since both are uint32_t.
struct SoundBankIds {
    static constexpr uint32_t INIT = 0x50C63A23u;
    static constexpr uint32_t MASTER = 0xF1CC1687u;
};

struct SoundBusIds {
    static constexpr uint32_t BUS_AMBIENCE = 0xD0B29F60u;
    static constexpr uint32_t BUS_CAR = 0x01102C9Au;
    static constexpr uint32_t BUS_EFFECTS = 0x73189CA2u;
    static constexpr uint32_t BUS_GUNS = 0x0453B489u;
    static constexpr uint32_t BUS_NONWORLD = 0xBA96C2B3u;
    static constexpr uint32_t BUS_NPC = 0xF42A5B8Du;
    static constexpr uint32_t BUS_PLAYER = 0x9AD10057u;
    static constexpr uint32_t BUS_WORLD = 0x24C6EE6Cu;
    // A member's underscore may stand for a space in the project's name, and the two hash
    // differently. To check or recompute an id, hash the project's name in lower case, not the
    // member's.
    static constexpr uint32_t MASTER_AUDIO_BUS = 0xE2B7BC37u;
    static constexpr uint32_t SFX = 0x17705D3Eu;
};

// Kept apart from SoundBusIds, though the type of the ids is the same and the compiler will not
// notice one used for the other.
struct SoundAuxBusIds {
    static constexpr uint32_t REV_CITY = 0x8F6A780Eu;
};

// As with the other tables, renaming an entry in the sound project changes its hash, so the member
// and its number have to be updated together.
struct SoundDeviceIds {
    static constexpr uint32_t NO_OUTPUT = 0x8A218EF8u;
    static constexpr uint32_t SYSTEM = 0xE611314Au;
};

// The project names of every event the game posts, for the run's summary:
// the table's events and the two music events the project adds.
inline constexpr std::array<std::string_view, 67> kSoundEventNames = {
    "ambience_city",
    "ambience_construction",
    "ambience_house",
    "ambience_ocean",
    "car_ambulance_siren_start",
    "car_ambulance_siren_stop",
    "car_brake",
    "car_collision",
    "car_engine_npc_start",
    "car_engine_npc_stop",
    "car_engine_start",
    "car_engine_stop",
    "car_police_siren_start",
    "car_police_siren_stop",
    "car_steering_start",
    "car_steering_stop",
    "car_tank_shot",
    "cts_char_talk_ded",
    "cts_char_talk_player",
    "effect_explosion_car",
    "effect_fire_start",
    "effect_fire_stop",
    "effect_glass_break",
    "effect_smoke_start",
    "effect_smoke_stop",
    "effect_water_start",
    "effect_water_stop",
    "event_empty",
    "gun_chainsaw_idle",
    "gun_equip_bat",
    "gun_equip_default",
    "gun_shot",
    "master_volume_reset",
    "master_volume_silence",
    "npc_damage",
    "npc_talking",
    "player_car_hit",
    "player_footstep",
    "player_punch",
    "sfx_volume_reset",
    "sfx_volume_silence",
    "ui_button_click",
    "ui_checkpoint",
    "ui_currency_up",
    "ui_done",
    "ui_info",
    "ui_levelup",
    "ui_levelup_char",
    "ui_mission_failed",
    "ui_phone_message",
    "ui_phone_ring_loop_start",
    "ui_phone_ring_loop_stop",
    "ui_pick_money",
    "ui_quest_add",
    "ui_quest_complete",
    "ui_questitem_close",
    "ui_questitem_open",
    "ui_salute",
    "ui_spawn_money",
    "ui_type",
    "ui_type_loop_start",
    "ui_type_loop_stop",
    "ui_wantedstar",
    "ui_wasted",
    "ui_xp_fill",
    "mute_music",
    "unmute_music",
};

} // namespace Kestrine
