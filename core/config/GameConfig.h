// The game's one tuning record, a config asset set up by the designers. The
// defaults below apply where a designer left a field out. At start-up only
// policeConfig (remote replacement) and playerConfig's camera-heading flag
// change; the debug menu writes showAttackRadius and attackRadiusMult.
#pragma once

#include "core/config/CarPrefabs.h"
#include "core/config/ClothConfig.h"
#include "core/config/ConfigAssets.h"
#include "core/config/CurveField.h"
#include "core/config/DestructiblesConfig.h"
#include "core/config/GunConfig.h"
#include "core/config/HapticConfig.h"
#include "core/config/ItemsConfig.h"
#include "core/config/PlayerConfig.h"
#include "core/config/PoliceConfig.h"
#include "core/utils/DoubleCurveEvaulator.h"
#include "core/utils/LinearEvaluator.h"
#include "host/math/Curve.h"
#include "host/math/Math.h"

#include <optional>
#include <vector>

namespace Kestrine {

// Plain data that checks nothing: readers get whatever the asset holds. A new member must be both
// declared and listed in Fields, since one missing there keeps its default whatever the asset
// says. GunCategoryColor is the only lookup here that guards its range.
struct GameConfig {
    // Static, so the path can be read before any GameConfig exists.
    static constexpr const char* AssetPath = "Configs/GameConfig";

    // Sub-configurations and catalogues.
    std::vector<Host::ResourceRef<GunConfig>> availableGuns;
    // Holds references, so a garment's level, price and title live in its own ClothesConfig and
    // are edited there, not here.
    std::vector<Host::ResourceRef<ClothesConfig>> clothes;
    // Reaches the cars in two steps, through prefabs to a CarLinkHolder and then its cars list.
    // Reordering that list changes the template index of the cars that move.
    CarPrefabs carPrefabs;
    // Held by value, so a copy taken before the start-up replacement keeps the old police
    // settings.
    PoliceConfig policeConfig;
    // CameraRigBuilder writes the heading flag through a reference to a PlayerConfig: an
    // InputHeading of true turns disableCameraHeadingWithInput to false. Code that copies this
    // record before the rig is built misses that change.
    PlayerConfig playerConfig;
    ItemsConfig itemsConfig;
    DestructiblesConfig destructiblesConfig;
    HapticConfig hapticConfig;
    TemplateRef worldPrefab;
    // LevelLightSettingsConfig is only declared in the headers shown to this struct, so the
    // reference can be stored here, but code that looks inside must include the full type.
    Host::ResourceRef<LevelLightSettingsConfig> defaultLightSettings;

    // Characters and combat.
    Host::ResourceRef<Host::InputActionAsset> inputActionAsset;
    TemplateRef playerPrefab;
    TemplateRef bulletPrefab;
    float unitSpeed = 10;
    float bulletImpactForce = 100;
    // Left out of the asset, this stays exactly 0, while bulletImpactForce above falls back to
    // 100. The zero defaults further down work the same way.
    float deadImpulse = 0;
    float deadSleepTime = 3;
    int deadLayer = 0;
    float blockHealthRegenTime = 3;
    TemplateRef humanDamageParticlesPrefab;
    TemplateRef corpseDisappearEffectPrefab;
    Host::ResourceRef<GunConfig> defaulNpcGunConfig;
    // This distance and the two below are independent numbers, and nothing here keeps them in
    // order. The defaults are 25, 50 and 50; an asset that sets only enableSpawnerDistance, to 20,
    // leaves it below the 25 that stays here.
    float disableSpawnerDistance = 25;
    float enableSpawnerDistance = 50;
    float despawnDistance = 50;
    // Read by the curve codec in CurveField.h, which reports text that is not a curve as an error
    // with its reason instead of quietly using a default.
    Host::Curve gunDamageDistribution;
    bool moveOnTouch = false;
    MaterialRef carDestroyedMaterial;
    float carExplosionRadius = 0;
    float carExplosionImpulse = 0;
    float carExplosionDamage = 0;
    float explosionDestructionRadiusMult = 0;
    float explosionDestructionImpulse = 0;
    TemplateRef followerLinePrefab;
    bool showAttackRadius = false;
    // As a factor, 1 changes nothing, so a config without this field leaves radii as they are. The
    // debug menu can write it at run time, so a reader that keeps its own copy will not follow the
    // change.
    float attackRadiusMult = 1;
    float targetClickRadius = 0;
    float resetAgroTime = 5;
    float standUpTime = 1.5f;
    float moveBonesTime = 0.5f;
    // Separate from playerRagDollTime although both start at 5; changing one leaves the other
    // alone.
    float npcRagDollTime = 5;
    float playerRagDollTime = 5;
    float npcCorpseDelayTime = 10;
    float carExplodedVfxDelay = 5;
    TemplateRef damageNumberPrefab;
    TemplateRef noAmmoTextPrefab;
    TemplateRef collectItemNumberPrefab;
    float playerAccuracy = 0;
    float enemyAccuracy = 0;
    float explosionUpwardMod = 0;
    float explosionTorque = 500;

    // Vehicles, traffic, police.
    int carCameraAngleLimit = 90;
    // An integer, like the limit above. Dividing it by another integer drops the fraction, so 90 /
    // 4 gives 22; convert to float first where the fraction matters.
    int carCameraAngleSpeed = 90;
    float carHitSpeedLimit = 0;
    Host::Curve carHitSpeedNpcDamageMult;
    bool cameraRotationEnabled = true;
    bool useCameraDirection = false;
    float wasdBackAngleLimit = 45;
    bool maxSteering = false;
    DoubleCurveEvaulator speedSteeringMultiplier;
    float optimizeDistance = 50;
    Host::Curve carRelativeVelocityDamage;
    Host::Curve carRelativeVelocityDestructionRadius;
    float carSmokePercentage = 0.25f;
    float carFireTime = 3;
    float carFlipTime = 3;
    float carTheftResetDistance = 2;
    float carTheftBlockTime = 1;
    float carTheftFailBlockTime = 1;
    MaterialRef carMaterial;
    TemplateRef carTheftProgressPrefab;
    TemplateRef policePrefab;
    TemplateRef circlePrefab;
    TemplateRef noiseViewPrefab;

    // Voxel objects and destruction.
    int fractureObjectsLayer = 0;
    Host::ResourceRef<PhysicsMaterialAsset> fractureMaterial;
    float voxelMass = 1;
    LinearEvaluator speedFractureRadius;
    // One vector carries both bounds, the first being 1 and the second 2. Nothing sorts them, so
    // an asset must give the smaller one first.
    Host::Vector2 fractureObjectsMassMinMax{1.0f, 2.0f};
    float voxelsRecoverDistance = 120;
    TemplateRef destructionEffectPrefab;
    TemplateRef destructionHitEffectPrefab;
    float destructionRecoveryTime = 30;

    // Quests, items and interactions.
    float targetArrowHideDistance = 5;
    // Declarations that share a line are still separate fields, and each needs its own entry in
    // Fields.
    TemplateRef questTargetSmallPrefab, questTargetPrefab, emptyQuestTargetPrefab;
    TemplateRef robProgressBarPrefab, robInfoPanelPrefab;
    TemplateRef levelRestrictedPanelPrefab;
    TemplateRef carReceptionOrdersPanelPrefab, carReceptionProgressPanelPrefab, carReceptionWrongCarPrefab;
    TemplateRef houseInteractionPanelPrefab;
    TemplateRef carTheftOrderPrefab;
    TemplateRef resourceReceptionOrdersPanelPrefab, resourceReceptionProgressPanelPrefab;

    // User interface.
    std::vector<Host::Color> gunCategoryColors;
    // Has no checked lookup like the one for guns, so a reader must test the size itself. Indexed
    // by ClothesCategory, it needs three entries, because Legs is 2.
    std::vector<Host::Color> clothesCategoryColors;
    std::vector<Host::Color> buildingsGradeColors;

    // The inventory colour of a weapon class; none for an unset category
    // (None is -1) or one the table does not reach.
    std::optional<Host::Color> GunCategoryColor(GunCategory category) const {
        // Kept signed so that an unset category stays -1 and is caught by the test below; as an
        // unsigned index it would become a huge number.
        const int index = static_cast<int>(category);
        // The size is cast to int to keep the comparison signed. With four colours, index 3
        // returns the last one and index 4 returns none.
        if (index < 0 || index >= static_cast<int>(gunCategoryColors.size())) return std::nullopt;
        // Returned by value, so the caller's colour does not depend on the table staying
        // unchanged.
        return gunCategoryColors[static_cast<size_t>(index)];
    }

    // Hands each key and a reference to its member to the visitor, which decides what to do with
    // them. The method is not const, so a const GameConfig, such as the one from
    // DefaultGameConfig, cannot be visited.
    template <class V>
    void Fields(V& v) {
        v("availableGuns", availableGuns);
        v("clothes", clothes);
        // A nested record brings its own keys: the car list is named by prefabs inside carPrefabs.
        v("carPrefabs", carPrefabs);
        v("policeConfig", policeConfig);
        v("playerConfig", playerConfig);
        v("itemsConfig", itemsConfig);
        v("destructiblesConfig", destructiblesConfig);
        v("hapticConfig", hapticConfig);
        v("worldPrefab", worldPrefab);
        v("defaultLightSettings", defaultLightSettings);
        v("inputActionAsset", inputActionAsset);
        v("playerPrefab", playerPrefab);
        v("bulletPrefab", bulletPrefab);
        v("unitSpeed", unitSpeed);
        v("bulletImpactForce", bulletImpactForce);
        v("deadImpulse", deadImpulse);
        v("deadSleepTime", deadSleepTime);
        v("deadLayer", deadLayer);
        v("blockHealthRegenTime", blockHealthRegenTime);
        v("humanDamageParticlesPrefab", humanDamageParticlesPrefab);
        v("corpseDisappearEffectPrefab", corpseDisappearEffectPrefab);
        // Assets must use this exact spelling, as the key is matched as text and not by meaning.
        v("defaulNpcGunConfig", defaulNpcGunConfig);
        v("disableSpawnerDistance", disableSpawnerDistance);
        v("enableSpawnerDistance", enableSpawnerDistance);
        v("despawnDistance", despawnDistance);
        v("gunDamageDistribution", gunDamageDistribution);
        v("moveOnTouch", moveOnTouch);
        v("carDestroyedMaterial", carDestroyedMaterial);
        v("carExplosionRadius", carExplosionRadius);
        v("carExplosionImpulse", carExplosionImpulse);
        v("carExplosionDamage", carExplosionDamage);
        v("explosionDestructionRadiusMult", explosionDestructionRadiusMult);
        v("explosionDestructionImpulse", explosionDestructionImpulse);
        v("followerLinePrefab", followerLinePrefab);
        v("showAttackRadius", showAttackRadius);
        v("attackRadiusMult", attackRadiusMult);
        v("targetClickRadius", targetClickRadius);
        v("resetAgroTime", resetAgroTime);
        v("standUpTime", standUpTime);
        v("moveBonesTime", moveBonesTime);
        v("npcRagDollTime", npcRagDollTime);
        v("playerRagDollTime", playerRagDollTime);
        v("npcCorpseDelayTime", npcCorpseDelayTime);
        v("carExplodedVfxDelay", carExplodedVfxDelay);
        v("damageNumberPrefab", damageNumberPrefab);
        v("noAmmoTextPrefab", noAmmoTextPrefab);
        v("collectItemNumberPrefab", collectItemNumberPrefab);
        v("playerAccuracy", playerAccuracy);
        v("enemyAccuracy", enemyAccuracy);
        v("explosionUpwardMod", explosionUpwardMod);
        v("explosionTorque", explosionTorque);
        v("carCameraAngleLimit", carCameraAngleLimit);
        v("carCameraAngleSpeed", carCameraAngleSpeed);
        v("carHitSpeedLimit", carHitSpeedLimit);
        v("carHitSpeedNpcDamageMult", carHitSpeedNpcDamageMult);
        v("cameraRotationEnabled", cameraRotationEnabled);
        v("useCameraDirection", useCameraDirection);
        v("wasdBackAngleLimit", wasdBackAngleLimit);
        v("maxSteering", maxSteering);
        v("speedSteeringMultiplier", speedSteeringMultiplier);
        v("optimizeDistance", optimizeDistance);
        v("carRelativeVelocityDamage", carRelativeVelocityDamage);
        v("carRelativeVelocityDestructionRadius", carRelativeVelocityDestructionRadius);
        v("carSmokePercentage", carSmokePercentage);
        v("carFireTime", carFireTime);
        v("carFlipTime", carFlipTime);
        v("carTheftResetDistance", carTheftResetDistance);
        v("carTheftBlockTime", carTheftBlockTime);
        v("carTheftFailBlockTime", carTheftFailBlockTime);
        v("carMaterial", carMaterial);
        v("carTheftProgressPrefab", carTheftProgressPrefab);
        v("policePrefab", policePrefab);
        v("circlePrefab", circlePrefab);
        v("noiseViewPrefab", noiseViewPrefab);
        v("fractureObjectsLayer", fractureObjectsLayer);
        v("fractureMaterial", fractureMaterial);
        v("voxelMass", voxelMass);
        v("speedFractureRadius", speedFractureRadius);
        v("fractureObjectsMassMinMax", fractureObjectsMassMinMax);
        v("voxelsRecoverDistance", voxelsRecoverDistance);
        v("destructionEffectPrefab", destructionEffectPrefab);
        v("destructionHitEffectPrefab", destructionHitEffectPrefab);
        v("destructionRecoveryTime", destructionRecoveryTime);
        v("targetArrowHideDistance", targetArrowHideDistance);
        v("questTargetSmallPrefab", questTargetSmallPrefab);
        v("questTargetPrefab", questTargetPrefab);
        v("emptyQuestTargetPrefab", emptyQuestTargetPrefab);
        v("robProgressBarPrefab", robProgressBarPrefab);
        v("robInfoPanelPrefab", robInfoPanelPrefab);
        v("levelRestrictedPanelPrefab", levelRestrictedPanelPrefab);
        v("carReceptionOrdersPanelPrefab", carReceptionOrdersPanelPrefab);
        v("carReceptionProgressPanelPrefab", carReceptionProgressPanelPrefab);
        v("carReceptionWrongCarPrefab", carReceptionWrongCarPrefab);
        v("houseInteractionPanelPrefab", houseInteractionPanelPrefab);
        v("carTheftOrderPrefab", carTheftOrderPrefab);
        v("resourceReceptionOrdersPanelPrefab", resourceReceptionOrdersPanelPrefab);
        v("resourceReceptionProgressPanelPrefab", resourceReceptionProgressPanelPrefab);
        // The order of the entries carries meaning: a colour's position is the number of its gun
        // category, so inserting one in front shifts all that follow.
        v("gunCategoryColors", gunCategoryColors);
        v("clothesCategoryColors", clothesCategoryColors);
        v("buildingsGradeColors", buildingsGradeColors);
    }
};

// The designers' defaults, for a system started without a loaded config.
inline const GameConfig& DefaultGameConfig() {
    // Built on the first call and shared by all callers until the program ends, so the returned
    // reference can be kept. Being const and separate from the loaded config, it does not take on
    // the remote police settings or the debug menu's changes.
    static const GameConfig config;
    return config;
}

} // namespace Kestrine
