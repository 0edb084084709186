// Every link class the game knows, by name: one per component that designers
// set up on objects. A subsystem registers the links of the components it
// has; tests hold registrations against this list.
#pragma once

#include <array>
#include <string_view>

namespace Kestrine {

// The size is written out, so a new name needs the count raised too: an 88th entry with 87 here
// does not compile, while a count set too high compiles and leaves empty names at the end. Entries
// are in alphabetical order with case ignored, as AttackableLink before AttackInteractionLink
// shows; plain string_view comparison puts capitals first, so a binary search with it could miss
// names. Spelling is part of an entry, so MaterialDamegeEffectLink must stay in step with its
// registration. The eleven Link names that RegisterCoreBehaviours registers are all in this list.
inline constexpr std::array<std::string_view, 87> kLinkCatalogue = {
    "AgentFollowLink", "AgentLink", "AiCarLink", "AnimControllerLink", "AnimParamsLink", "ArmorLink",
    "AttackableLink", "AttackInteractionIndicatorLink", "AttackInteractionLink", "AttackPriorityLink",
    "BattleModeLink", "BattleModeTriggerLink", "BlockedCarLink", "CanDestructLink", "CarLink",
    "CarPassengersLink", "CarReceptionOrdersPanelLink", "CarReceptionPointArrowLink", "CarReceptionPointLink",
    "CarReceptionProgressPanelLink", "ClothingManagerLink", "ClothItemLink", "ColliderLink", "DamageLink",
    "DestructibleLink", "DestructionObjectLink", "DieActionsLink", "DisableByDistanceLink",
    "DistrictConnectionPointLink", "DistrictLink", "DropRewardLink", "EmptyCarLink", "FailQuestIfDeadLink",
    "FractionLink", "FractureDestructorLink", "FractureLink", "GunHolderLink", "HealthLink", "HealthRegenLink",
    "HouseInteractionPanelLink", "HouseLink", "HpBarLink", "HumanLink", "InDistrictLink", "InteractionObjectLink",
    "InteractionPlayerLevelRestrictionLink", "ItemMagnetLink", "KeepLoadedLink", "LevelRestrictedPanelLink",
    "LifetimeLink", "LoadGunLink", "MaterialDamegeEffectLink", "NavAgentLink", "NavObstacleLink", "NoiseViewLink",
    "NumberViewLink", "OffSightTriggerLink", "PatrolLink", "PenetrationColliderLink", "PenetrationRigidbodyLink",
    "PhysicsTriggerLink", "PlayerSpawnPointLink", "PoliceUnitLink", "PoliceVisorLink", "PropLink",
    "QuestArrowLink", "QuestGiverLink", "QuestObjectLink", "QuestTargetLink", "RagDollLink", "ReferenceIdLink",
    "RemoveMeshCollidersLink", "ResourceReceptionOrdersPanelLink", "ResourceReceptionPointLink",
    "ResourceReceptionProgressPanelLink", "RetreatToLink", "RobInfoPanelLink", "RobObjectLink",
    "RobProgressBarLink", "SafeHouseLink", "ShaderBlinkAnimationLink", "SpawnerLink", "TargetMarkLink",
    "TargetPinLink", "VisorViewLink", "WayPointLink", "WorldCompLink",
};

} // namespace Kestrine
