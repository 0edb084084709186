/*
 * Lists the character systems, component cleaners and scene behaviours for two registries supplied
 * by the caller. RegisterCharacterSystems fills the ECS registry by type, and
 * RegisterCharacterBehaviours ties each behaviour type to a string name. Neither function keeps
 * any state, creates a system or behaviour itself, or reports a result. A new system or behaviour
 * of this part of the game needs its header included here and its own line in the matching
 * function.
 */
#include "characters/RegisterCharacters.h"

#include "characters/animation/AnimationComps.h"
#include "characters/animation/AnimationControllerSystem.h"
#include "characters/animation/AnimationEventControl.h"
#include "characters/animation/RootMotionHelper.h"
#include "characters/attack/AimSystem.h"
#include "characters/attack/AttackComps.h"
#include "characters/attack/AttackSystem.h"
#include "characters/battle/BattleLinks.h"
#include "characters/battle/BattleModeSystem.h"
#include "characters/battle/RetreatSystem.h"
#include "characters/clothing/ClothingComps.h"
#include "characters/clothing/ClothingManagerSystem.h"
#include "characters/damage/DamageAgroSystem.h"
#include "characters/damage/DamageLinks.h"
#include "characters/damage/DamageSystem.h"
#include "characters/death/CorpseSystem.h"
#include "characters/death/DeadSystem.h"
#include "characters/death/DeathLinks.h"
#include "characters/death/DieSystem.h"
#include "characters/death/UnderworldDeathSystem.h"
#include "characters/explosions/ExplosionObject.h"
#include "characters/explosions/ExplosionSystem.h"
#include "characters/explosions/ParticleCollisionExplosionBehaviour.h"
#include "characters/follow/AgentFollowSystem.h"
#include "characters/follow/AgentFollowTargetMonoEntitySystem.h"
#include "characters/follow/FollowComps.h"
#include "characters/forceattack/AttackCirclePosition.h"
#include "characters/forceattack/AttackIndicatorView.h"
#include "characters/forceattack/AttackInteractionComps.h"
#include "characters/forceattack/AttackInteractionSystem.h"
#include "characters/forceattack/AttackInteractionVisualisationSystem.h"
#include "characters/forceattack/ForceAttackSystem.h"
#include "characters/guns/Gun.h"
#include "characters/guns/GunDelaySystem.h"
#include "characters/guns/GunLinks.h"
#include "characters/guns/LoadGunSystem.h"
#include "characters/guns/WeaponVfxSystem.h"
#include "characters/health/ArmorSystem.h"
#include "characters/health/BurnBar.h"
#include "characters/health/HealthLinks.h"
#include "characters/health/HealthRegenSystem.h"
#include "characters/health/HealthSystem.h"
#include "characters/health/HpBarSystem.h"
#include "characters/input/CameraDirectionSystem.h"
#include "characters/input/DynamicScreenStick.h"
#include "characters/input/InputComps.h"
#include "characters/input/MoveInputSystem.h"
#include "characters/input/ReadInputSystem.h"
#include "characters/materials/ObjectHightlightSysytem.h"
#include "characters/materials/ShaderBlinkAnimation.h"
#include "characters/materials/TileMove.h"
#include "characters/movement/AgentMoveSystem.h"
#include "characters/movement/LookAtShootTargetSystem.h"
#include "characters/movement/MovementComps.h"
#include "characters/movement/PatrolSystem.h"
#include "characters/movement/WayPointSystem.h"
#include "characters/numbers/CollectItemNumbersSystem.h"
#include "characters/numbers/DamageNumbersSystem.h"
#include "characters/numbers/NoAmmoTextSystem.h"
#include "characters/numbers/NumberComps.h"
#include "characters/numbers/NumberView.h"
#include "characters/panic/PanicComps.h"
#include "characters/panic/PanicSystem.h"
#include "characters/panic/ProcessPanicCommandsSystem.h"
#include "characters/player/CreatePlayerSystem.h"
#include "characters/player/PlayerComps.h"
#include "characters/player/RespawnPlayerSystem.h"
#include "characters/player/SetPlayerCameraSystem.h"
#include "characters/ragdoll/ActivateRagDollSystem.h"
#include "characters/ragdoll/RagDollSystem.h"
#include "characters/shared/AttackTargetsCleanup.h"
#include "characters/shared/CharacterLinks.h"
#include "characters/shared/CombatLinks.h"
#include "characters/targets/AttackTargetDetectSystem.h"
#include "characters/targets/AttackTargetLeaveSystem.h"
#include "characters/targets/AttackTargetSelectSystem.h"
#include "characters/targets/TargetLinks.h"
#include "characters/vfx/DamageEffectSystem.h"
#include "characters/vfx/FollowerLineSystem.h"
#include "characters/vfx/VfxComps.h"
#include "characters/water/FloatBody.h"
#include "characters/water/WaterBuoyancy.h"
#include "core/runner/EcsSystemsRegistry.h"
#include "host/content/BehaviourRegistry.h"

namespace Kestrine {

// Each call names a type and passes no instance or argument, so a dependency cannot be handed over
// here. The input module and the resources reach the systems by injection, through the callbacks
// that OfferCharacterObjects queues.
void RegisterCharacterSystems(EcsSystemsRegistry& registry) {
    registry.Add<CreatePlayerSystem>();
    // The explosion line of SummariseBattle reads this system's counters, and shows zeros for a
    // group that does not contain it.
    registry.Add<ExplosionSystem>();
    registry.Add<HpBarSystem>();
    registry.Add<HealthSystem>();
    registry.Add<HealthRegenSystem>();
    registry.Add<ArmorSystem>();
    registry.Add<ProcessPanicCommandsSystem>();
    registry.Add<PanicSystem>();
    registry.Add<RespawnPlayerSystem>();
    registry.Add<ReadInputSystem>();
    registry.Add<CameraDirectionSystem>();
    registry.Add<MoveInputSystem>();
    registry.Add<LookAtShootTargetSystem>();
    registry.Add<CorpseSystem>();
    registry.Add<SetPlayerCameraSystem>();
    registry.Add<AgentMoveSystem>();
    registry.Add<DieSystem>();
    registry.Add<DeadSystem>();
    registry.Add<UnderworldDeathSystem>();
    registry.Add<AnimationControllerSystem>();
    registry.Add<WayPointSystem>();
    registry.Add<PatrolSystem>();
    registry.Add<DamageSystem>();
    registry.Add<DamageAgroSystem>();
    registry.Add<RagDollSystem>();
    registry.Add<ActivateRagDollSystem>();
    registry.Add<DamageNumbersSystem>();
    registry.Add<NoAmmoTextSystem>();
    registry.Add<CollectItemNumbersSystem>();
    // No header above is named after this system; its declaration arrives with one of the other
    // includes, so take care when removing one that looks unused.
    registry.Add<VfxNumbersSystem>();
    registry.Add<DamageEffectSystem>();
    // The spelling is that of the class and its header, so a change has to be made in all of them
    // together.
    registry.Add<ObjectHightlightSysytem>();
    registry.Add<FollowerLineSystem>();
    registry.Add<AgentFollowTargetMonoEntitySystem>();
    registry.Add<AgentFollowSystem>();
    registry.Add<ClothingManagerSystem>();
    registry.Add<LoadGunSystem>();
    registry.Add<GunDelaySystem>();
    // SummariseBattle takes its taps from this system, and its interactions, entered and retreats
    // counts from AttackInteractionSystem, BattleModeSystem and RetreatSystem below. It finds them
    // by type, so leaving one out does not fail there: the number just reads 0.
    registry.Add<ForceAttackSystem>();
    registry.Add<AttackTargetDetectSystem>();
    registry.Add<AttackInteractionSystem>();
    registry.Add<AttackInteractionVisualisationSystem>();
    registry.Add<AttackTargetSelectSystem>();
    registry.Add<BattleModeSystem>();
    registry.Add<AttackTargetLeaveSystem>();
    registry.Add<AimSystem>();
    registry.Add<AttackSystem>();
    registry.Add<RetreatSystem>();
    registry.Add<WeaponVfxSystem>();
    // From here on the template argument is a component type and not a system. A new component is
    // not covered by the cleaners unless it is given a line of its own.
    registry.AddCleaner<PanicActivatedComp>();
    registry.AddCleaner<CanAttackComp>();
    registry.AddCleaner<AgentStopFollowComp>();
    registry.AddCleaner<AttackComp>();
    registry.AddCleaner<InputComp>();
    // The function itself is passed and is not called here. It is the one entry of this list that
    // is tied to the end of an entity and not to a type.
    registry.AddEntityEndHandler(RemoveFromAttackTargets);
}

// The type and the string are independent: the compiler checks the first but not the second.
// Renaming a class leaves its registered name as it was, and a mistyped string still compiles.
// Behaviours of animator states are not part of this list; InstallCharacterHost registers those
// with the animation module.
void RegisterCharacterBehaviours(Host::BehaviourRegistry& registry) {
    registry.Register<PlayerSpawnPointLink>("PlayerSpawnPointLink");
    registry.Register<AgentLink>("AgentLink");
    registry.Register<NavAgentLink>("NavAgentLink");
    registry.Register<NavObstacleLink>("NavObstacleLink");
    registry.Register<WayPointLink>("WayPointLink");
    registry.Register<PatrolLink>("PatrolLink");
    registry.Register<AgentFollowLink>("AgentFollowLink");
    registry.Register<AnimControllerLink>("AnimControllerLink");
    registry.Register<AnimParamsLink>("AnimParamsLink");
    registry.Register<RagDollLink>("RagDollLink");
    registry.Register<CanDestructLink>("CanDestructLink");
    registry.Register<KeepLoadedLink>("KeepLoadedLink");
    registry.Register<RootMotionHelper>("RootMotionHelper");
    registry.Register<AnimationEventControl>("AnimationEventControl");
    registry.Register<DynamicScreenStick>("DynamicScreenStick");
    registry.Register<HealthRegenLink>("HealthRegenLink");
    registry.Register<HpBarLink>("HpBarLink");
    registry.Register<ArmorLink>("ArmorLink");
    registry.Register<DamageLink>("DamageLink");
    registry.Register<DieActionsLink>("DieActionsLink");
    registry.Register<FractionLink>("FractionLink");
    registry.Register<GunHolderLink>("GunHolderLink");
    registry.Register<BattleModeLink>("BattleModeLink");
    registry.Register<BattleModeTriggerLink>("BattleModeTriggerLink");
    registry.Register<RetreatToLink>("RetreatToLink");
    registry.Register<LoadGunLink>("LoadGunLink");
    registry.Register<AttackableLink>("AttackableLink");
    registry.Register<AttackPriorityLink>("AttackPriorityLink");
    registry.Register<TargetMarkLink>("TargetMarkLink");
    registry.Register<AttackInteractionLink>("AttackInteractionLink");
    // The indicator's link and its view on the next line are separate types with similar names,
    // and each needs its own entry. The same holds for NumberViewLink and NumberView, and for
    // ShaderBlinkAnimationLink and ShaderBlinkAnimation.
    registry.Register<AttackInteractionIndicatorLink>("AttackInteractionIndicatorLink");
    registry.Register<AttackIndicatorView>("AttackIndicatorView");
    registry.Register<AttackCirclePosition>("AttackCirclePosition");
    // The animation summary searches the scene for this type to count muzzle effects.
    registry.Register<Gun>("Gun");
    registry.Register<ExplosionObject>("ExplosionObject");
    registry.Register<ParticleCollisionExplosionBehaviour>("ParticleCollisionExplosionBehaviour");
    registry.Register<BurnBar>("BurnBar");
    // The string repeats the spelling of the class exactly. Correcting it in the string alone
    // would register the behaviour under a different name.
    registry.Register<MaterialDamegeEffectLink>("MaterialDamegeEffectLink");
    registry.Register<NumberViewLink>("NumberViewLink");
    registry.Register<NumberView>("NumberView");
    registry.Register<ClothingManagerLink>("ClothingManagerLink");
    registry.Register<ClothItemLink>("ClothItemLink");
    registry.Register<ShaderBlinkAnimationLink>("ShaderBlinkAnimationLink");
    registry.Register<ShaderBlinkAnimation>("ShaderBlinkAnimation");
    registry.Register<TileMove>("TileMove");
    // The feedback summary finds this type in the scene and adds up its floating bodies.
    registry.Register<WaterBuoyancy>("WaterBuoyancy");
    registry.Register<FloatBody>("FloatBody");
}

} // namespace Kestrine
