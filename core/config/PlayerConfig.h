// The player's tuning and the per-level table, indexed by the saved 0-based level.
#pragma once

#include "core/config/GunConfig.h"
#include "host/content/ResourceRef.h"
#include "host/scene/Fields.h"

#include <cstdint>
#include <vector>

namespace Kestrine {

struct LevelData {
    int requiredExp = 0;
    float npcHpMult = 0;
    float npcDamageMult = 0;
    float objectRobProbability = 0;
    float objectRobSpeed = 0;
    float carTheftSpeedMult = 0;
    float carTheftProbability = 0;
    float stunProbability = 0;

    template <class V>
    void Fields(V& v) {
        v("requiredExp", requiredExp);
        v("npcHpMult", npcHpMult);
        v("npcDamageMult", npcDamageMult);
        v("objectRobProbability", objectRobProbability);
        v("objectRobSpeed", objectRobSpeed);
        v("carTheftSpeedMult", carTheftSpeedMult);
        v("carTheftProbability", carTheftProbability);
        v("stunProbability", stunProbability);
    }
};

enum class EAttackInteractionMode : std::uint8_t { None = 0, RequireRangeWeapon = 1, SelectMeleeWeaponIfHands = 2 };

struct PlayerConfig {
    std::vector<LevelData> levelDatas;
    Host::ResourceRef<GunConfig> defaultGunConfig;
    Host::ResourceRef<GunConfig> defaulMeleeWeaponConfig;
    Host::ResourceRef<GunConfig> emptyWeaponConfig;
    EAttackInteractionMode npcAttackInteractionMode = EAttackInteractionMode::None;
    float visConeAngle = 0;
    float keepConeAngle = 0;
    float visConeDistance = 0;
    float actIntentionTime = 0;
    float actRadius = 0;
    bool disableCameraHeadingWithInput = false;
    float headingInputAngle = 0;
    float questArrowInCarHeight = 2;
    float questArrowMinDistance = 5;
    float levelUpWindowDelay = 1.2f;
    bool bareHandsBattleMode = false;

    // The designers' table as loaded may be empty; every reader indexes it by
    // the saved level, so an empty table gets one default entry (logged).
    void ValidateLevels();
    // The entry for a saved 0-based level, clamped into the table: a saved
    // level beyond the table reads its last entry.
    const LevelData& LevelDataAt(int level) const;

    template <class V>
    void Fields(V& v) {
        v("levelDatas", levelDatas);
        v("defaultGunConfig", defaultGunConfig);
        v("defaulMeleeWeaponConfig", defaulMeleeWeaponConfig);
        v("emptyWeaponConfig", emptyWeaponConfig);
        v("npcAttackInteractionMode", npcAttackInteractionMode);
        v("visConeAngle", visConeAngle);
        v("keepConeAngle", keepConeAngle);
        v("visConeDistance", visConeDistance);
        v("actIntentionTime", actIntentionTime);
        v("actRadius", actRadius);
        v("disableCameraHeadingWithInput", disableCameraHeadingWithInput);
        v("headingInputAngle", headingInputAngle);
        v("questArrowInCarHeight", questArrowInCarHeight);
        v("questArrowMinDistance", questArrowMinDistance);
        v("levelUpWindowDelay", levelUpWindowDelay);
        v("bareHandsBattleMode", bareHandsBattleMode);
    }
};

} // namespace Kestrine

template <>
struct Host::EnumNames<Kestrine::EAttackInteractionMode> {
    using E = Kestrine::EAttackInteractionMode;
    static constexpr Host::EnumName<E> Values[] = {{E::None, "None"},
                                                   {E::RequireRangeWeapon, "RequireRangeWeapon"},
                                                   {E::SelectMeleeWeaponIfHands, "SelectMeleeWeaponIfHands"}};
};
