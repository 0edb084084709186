/*
 * Describes one frame of the game as data: which systems run in what order, which objects they are
 * offered and who is told of the world. The two tables hold names only; RegisterGameSystems fills
 * the registry that holds the systems, and GameSystemsHost passes both to the runner, so a row and
 * its registration have to agree on the name. GameFrameOrder builds the description once and
 * shares it as a constant. Start-up copies it and appends the objects that belong to a single run,
 * such as the clock and the random source.
 */
#include "app/GameFrameOrder.h"

#include "characters/RegisterCharacters.h"
#include "core/RegisterCore.h"
#include "core/camera/CameraRig.h"
#include "core/config/GameConfig.h"
#include "core/config/SceneConfig.h"
#include "core/data/PlayerService.h"
#include "core/events/EventBus.h"
#include "core/physics/EcsPhysicsEvents.h"
#include "services/AnalyticsTracker.h"
#include "services/RegisterServices.h"
#include "ui/UIWindowsProvider.h"
#include "vehicles/RegisterVehicles.h"
#include "voxels/RegisterVoxels.h"

namespace Kestrine {

namespace {

// Gameplay systems by position; a 0 row is a framework entry at that place.
const EcsFrameOrderEntry kFrame[] = {
    {1, "CreatePlayerSystem"},
    {2, "LoadSavedDataSystem"},
    {3, "ApplyLightSettingsOnLoadSystem"},
    {4, "CheatsSystem"},
    {5, "SaveStateSystem"},
    {6, "ChangeLayerSystem"},
    {7, "AddExpSystem"},
    {8, "LevelUpSystem"},
    {9, "CopyTransformSystem"},
    {10, "ChangeTransformSystem"},
    {11, "LerpTransformSystem"},
    {12, "InitializeTrafficSystem"},
    {13, "LoadGunSystem"},
    {14, "CarHealthSystem"},
    {15, "CarFlipSystem"},
    {16, "ExplosionSystem"},
    {17, "ForceAttackSystem"},
    {18, "PoliceVisorSystem"},
    {19, "PoliceCarSystem"},
    {20, "PoliceManSystem"},
    {21, "HpBarSystem"},
    {22, "HealthSystem"},
    {23, "HealthRegenSystem"},
    {24, "ProcessPanicCommandsSystem"},
    {0, "Cleaner<PanicActivatedComp>"},
    {25, "PanicSystem"},
    {26, "SafeHouseSystem"},
    {27, "DamageNumbersSystem"},
    {28, "NoAmmoTextSystem"},
    {29, "DistrictSystem"},
    {30, "TrafficControlSystem"},
    {31, "SupplySystem"},
    {32, "ArmorSystem"},
    {33, "TimeSystem"},
    {34, "UpdateNewItemsSystem"},
    {35, "HouseSystem"},
    {36, "RespawnPlayerSystem"},
    {37, "ReadInputSystem"},
    {38, "AiCarChaseSystem"},
    {39, "CameraDirectionSystem"},
    {40, "MoveInputSystem"},
    {41, "CarControllerSystem"},
    {42, "AttackTargetDetectSystem"},
    {43, "AttackInteractionSystem"},
    {44, "AttackInteractionVisualisationSystem"},
    {45, "AttackTargetSelectSystem"},
    {46, "LookAtShootTargetSystem"},
    {47, "BattleModeSystem"},
    {48, "AttackTargetLeaveSystem"},
    {49, "AimSystem"},
    {50, "AttackSystem"},
    {0, "Cleaner<CanAttackComp>"},
    {51, "RetreatSystem"},
    {52, "CorpseSystem"},
    {53, "SpawnNpcSystem"},
    {54, "SpawnSystem"},
    {55, "RagDollSystem"},
    {56, "EmptyCarSystem"},
    {57, "RemoveMeshCollidersSystem"},
    {58, "SetPlayerCameraSystem"},
    {59, "AgentMoveSystem"},
    {60, "StartQuestSystem"},
    {61, "AddQuestSystem"},
    {62, "SleepSystem"},
    {63, "GunDelaySystem"},
    {64, "AddForceSystem"},
    {65, "LifetimeSystem"},
    {66, "DieSystem"},
    {67, "DeadSystem"},
    {68, "UnderworldDeathSystem"},
    {69, "DestroyByReferenceIdSystem"},
    {70, "WorldObjectsStateSystem"},
    {71, "CarTheftSystem"},
    {72, "CarCameraSystem"},
    {73, "AnimationControllerSystem"},
    {0, "Cleaner<AttackComp>"},
    {74, "CarHitNpcSystem"},
    {75, "ActivateRagDollSystem"},
    {76, "PhysicsTriggerSystem"},
    {77, "CarDestructionSystem"},
    {78, "CarCollisionHapticSystem"},
    {79, "ApplyDestructionSystem"},
    {80, "DestructionsRecoverSystem"},
    {81, "DestructibleCollisionSystem"},
    {82, "FractureCollisionSystem"},
    {83, "WayPointSystem"},
    {84, "PatrolSystem"},
    {85, "DamageSystem"},
    {86, "DamageAgroSystem"},
    {87, "DamageEffectSystem"},
    {88, "ObjectHightlightSysytem"},
    {89, "AgentFollowTargetMonoEntitySystem"},
    {90, "AgentFollowSystem"},
    {0, "Cleaner<AgentStopFollowComp>"},
    {91, "DropItemSpawnSystem"},
    {92, "DropDisappearSystem"},
    {93, "DeadDropSystem"},
    {94, "CollectItemSystem"},
    {95, "ItemsMagnetSystem"},
    {96, "CollectItemNumbersSystem"},
    {97, "ImpactSystem"},
    {98, "FollowerLineSystem"},
    {99, "DeadCarVfxSystem"},
    {100, "OffSightSystem"},
    {101, "UnloadSystem"},
    {0, "Cleaner<UpdateQuestListComp>"},
    {102, "QuestSystem"},
    {103, "FollowerDeliveryTaskSystem"},
    {104, "CutsceneTaskSystem"},
    {105, "StealCarTaskSystem"},
    {106, "RobObjectTaskSystem"},
    {107, "ReachLocationTaskSystem"},
    {108, "DeliverCarTaskSystem"},
    {109, "PickUpNpcTaskSystem"},
    {110, "DropOffNpcTaskSystem"},
    {111, "SpawnQuestSceneTaskSystem"},
    {112, "CollectResourcesTaskSystem"},
    {113, "CollectPropTaskSystem"},
    {114, "ClearZoneTaskSystem"},
    {115, "DelayTaskSystem"},
    {116, "WaitTutorialStepTaskSystem"},
    {117, "KillReferenceIdSystem"},
    {118, "KillPeopleTaskSystem"},
    {119, "VoxelObjectDestructionQuestSystem"},
    {120, "WantedSystem"},
    {121, "WantedViewSystem"},
    {122, "ChangeWantedScoreTaskSystem"},
    {123, "WeaponVfxSystem"},
    {124, "VfxNumbersSystem"},
    {125, "InteractionSystem"},
    {126, "InteractionAnimationSystem"},
    {127, "RobObjectSystem"},
    {128, "RobProgressSystem"},
    {129, "RobObjectInfoSystem"},
    {130, "CarReceptionSystem"},
    {131, "ClothingManagerSystem"},
    {132, "ResourceReceptionSystem"},
    {133, "AnalyticsCollectionSystem"},
    {134, "DestroyOnDeleteSystem"},
    {135, "DestroySystem"},
    {136, "VisibilitySystem"},
    {137, "DisableByDistanceSystem"},
    {138, "QuestTargetSystem"},
    {139, "PenetrationCollidersBakeSystem"},
    {140, "PenetrationBodyBakeSystem"},
    {141, "PenetrationPhysicsSystem"},
    {142, "PenetrationCheckSystem"},
    {143, "TutorialSystem"},
    {144, "HapticSystem"},
    {0, kInvokeSystemName},
    {0, kDestroyEventsSystemName},
    {0, "Cleaner<InputComp>"},
    {0, "Cleaner<OnTriggerEnterEvent>"},
    {0, "Cleaner<OnTriggerExitEvent>"},
    {0, "Cleaner<OnCollisionEnterEvent>"},
    {0, "Cleaner<OnCollisionExitEvent>"},
    {0, "Cleaner<BecameVisibleEvent>"},
    {0, "Cleaner<BecameInvisibleEvent>"},
};

// Stay events are cleared in the physics group, while the enter and exit events are cleared at the
// end of the frame table. A frame can hold several physics steps or none, so with this row in the
// frame table the stay events of several steps could pile up.
const EcsFrameOrderEntry kPhysics[] = {
    {0, "Cleaner<OnTriggerStayEvent>"},
};

// Turns the tables into an EcsFrameOrder and adds the parts that need code. The offers are
// functions and not objects, so the order can be built before the services exist; the camera offer
// below, for one, looks its object up when it is called.
EcsFrameOrder MakeGameFrameOrder() {
    EcsFrameOrder order;
    // Copied row by row in table order. Rows numbered 0 can be told apart only by name and place:
    // Cleaner<PanicActivatedComp> stands between 24 and 25, that is after
    // ProcessPanicCommandsSystem and before PanicSystem. Moving a cleaner changes which systems
    // come before the clean-up.
    order.Frame.assign(std::begin(kFrame), std::end(kFrame));
    order.Physics.assign(std::begin(kPhysics), std::end(kPhysics));
    // The physics bridge learns the game world before the groups are built
    // and forgets it at teardown.
    order.WorldListeners.emplace_back([](Host::Ecs::World* world) { EcsPhysicsEvents::EcsWorld = world; });
    // The ten offered objects, in their order; ItemsService and
    // TutorialController join with one line each when they exist.
    order.FrameOffers = {
        OfferService<GameConfig>(),
        OfferService<SceneConfig>(),
        OfferService<PlayerService>(),
        OfferService<EventBus>(),
        OfferService<UIWindowsProvider>(),
        OfferService<AnalyticsTracker>(),
        OfferService<CameraRig>(),
        [](Host::Ecs::Systems& systems) {
            // The camera is reached through the rig, which may be unregistered or hold a camera
            // that is gone; either way nothing is injected here. A camera found is the one the rig
            // holds at the time of the call.
            CameraRig* rig = nullptr;
            if (!ServiceLocator::TryGet(rig)) return;
            if (Host::Camera* camera = rig->Camera.Get()) systems.Inject(*camera);
        },
    };
    // The physics group gets only these four, all of them also offered to the frame group. A
    // physics-step system that needs the camera or the analytics tracker needs another offer here.
    order.PhysicsOffers = {
        OfferService<GameConfig>(),
        OfferService<SceneConfig>(),
        OfferService<PlayerService>(),
        OfferService<EventBus>(),
    };
    return order;
}

} // namespace

const EcsFrameOrder& GameFrameOrder() {
    // Built on the first call and kept for the life of the process; C++ guarantees a single
    // initialisation even with concurrent first calls. The callbacks written out above capture
    // nothing, so they tie the shared order to no particular engine or scene. A caller that adds
    // to it works on a copy, as createEcsSystems does.
    static const EcsFrameOrder order = MakeGameFrameOrder();
    return order;
}

void RegisterGameSystems(EcsSystemsRegistry& registry) {
    // The order of these calls does not set the order of the frame, which comes from the table.
    // What matters is that they have run before GameSystemsHost::StartUp gets the registry;
    // GameComposition makes them before it builds the start-up sequence.
    RegisterCoreSystems(registry);
    RegisterCharacterSystems(registry);
    RegisterVehicleSystems(registry);
    RegisterVoxelSystems(registry);
    RegisterServiceSystems(registry);
}

} // namespace Kestrine
