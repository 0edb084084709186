// Character components that the movement, player and camera systems read
// and that other character features (combat, health, following, ragdolls)
// fill. Each holds the fields read here; the feature that owns it adds the
// rest beside its systems.
#pragma once

#include "core/data/CarComp.h"
#include "core/data/ItemType.h"
#include "core/utils/PID.h"
#include "host/content/ResourceRef.h"
#include "host/ecs/Entity.h"
#include "host/math/Math.h"
#include "host/scene/Fields.h"
#include "host/scene/ObjectHandle.h"
#include "host/ui/Button.h"

#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace Host {
class NavMeshPath;
class Collider;
class Rigidbody;
class TrafficVehicle;
} // namespace Host

namespace Kestrine {

// Following (an NPC or the player following someone).
struct AgentFollowComp {
    Host::Ecs::PackedEntity FollowEntity;
    bool LockInCar = false; // stay in the car when the target leaves it
    float LastFollowDistanceSqr = std::numeric_limits<float>::max();
    float FollowSpeed = 0;
    float StopDistance = 0;
    float FollowDistance = 0; // beyond it the follower stands still
    std::string RequreCarReferenceId;
    float StuckTimer = 0;
    template <class V>
    void Fields(V& v) {
        v("LockInCar", LockInCar);
        v("FollowSpeed", FollowSpeed);
        v("StopDistance", StopDistance);
        v("FollowDistance", FollowDistance);
        v("RequreCarReferenceId", RequreCarReferenceId);
        v("StuckTimer", StuckTimer);
    }
};
// Leave any car and stop following.
struct AgentStopFollowComp {};

// Combat: targets of a holder, marks and bars on targets.
// The entity may be a target: the point aimed at (relative to its position),
// and whether a tap may make it the player's forced target.
struct AttackableComp {
    Host::Vector3 attackOffset{0.0f};
    bool disableForceAttack = false; // no tap, no possible-target mark
    template <class V>
    void Fields(V& v) {
        v("attackOffset", attackOffset);
        v("disableForceAttack", disableForceAttack);
    }
};
// A holder's candidate targets, packed so that an ended and recycled id
// never counts; its targets leave the list when they end (DestroySystem).
struct AttackTargetsComp {
    std::vector<Host::Ecs::PackedEntity> Targets; // in the order found, no duplicates
    Host::Ecs::PackedEntity Entity;               // the chosen one; kept when nothing is chosen
    bool HasTarget = false;                       // Entity is valid this frame
};
// Marks over a target: the chosen one's, and the player's possible target's.
struct TargetMarkComp {
    Host::ObjectHandle markObject;
    std::vector<Host::MessageBinding> activateMark; // sent when the mark is switched on
    Host::ObjectHandle possibleMarkObject;
    bool hasPossibleMark = false;
    template <class V>
    void Fields(V& v) {
        v("markObject", markObject);
        v("activateMark", activateMark);
        v("possibleMarkObject", possibleMarkObject);
        v("hasPossibleMark", hasPossibleMark);
    }
};
// The player's forced target: attacked whatever its side.
struct ForceAttackComp {};
struct InBattleComp {};

// Health and state.
struct DeadComp {};
// A running panic; Time is the seconds left (only RunAway counts down).
struct PanicComp {
    enum class Type : int32_t { RunAway = 0, Freeze = 1 };
    Type PanicType = Type::RunAway;
    float Time = 0;
};
// A ragdoll episode: the request (Time, and a push along Direction with
// Impulse) and its running state.
struct ActiveRagDollComp {
    bool Activated = false;
    float Time = 0; // seconds left
    Host::Vector3 Direction{0.0f};
    float Impulse = 0; // cleared once the push is applied
    bool ResettingBones = false;
    bool SetTrigger = false;
    bool TriggerIsSet = false;
    bool StandingUp = false;
    bool FaceUp = false;
};
// One bone's local pose.
struct BoneTransform {
    Host::Vector3 Position{0.0f};
    Host::Quaternion Rotation = Host::IdentityQuaternion();
};
// A character's ragdoll: bones under `root`, each with a body and a collider.
// The template sets the first four fields; RagDollSystem fills the rest once.
struct RagDollComp {
    Host::ObjectHandle root; // the hips, under the character's own object
    std::string standUpFaceDownAnimName;
    std::string standUpFaceUpAnimName;
    Host::ComponentHandle<Host::Rigidbody> mainBody; // carries the animated character
    std::vector<Host::ComponentHandle<Host::Collider>> colliders;
    std::vector<Host::ComponentHandle<Host::Rigidbody>> rigidbodies; // the first is watched for rest
    float massSum = 0;
    std::vector<BoneTransform> RagDollBoneTransforms; // the limp pose when recovery starts
    std::vector<BoneTransform> StandUpFaceUpBoneTransforms;
    std::vector<BoneTransform> StandUpFaceDownBoneTransforms;
    std::vector<Host::ObjectHandle> Bones; // every object under root named "...bone", root included
    // A stand-up clip that was not found: recovery stands up from the limp
    // pose without blending towards it.
    bool StandUpFaceUpMissing = false;
    bool StandUpFaceDownMissing = false;
    // Every collider of the character, which its own rays look through.
    std::vector<int32_t> OwnColliders;
    template <class V>
    void Fields(V& v) {
        v("root", root);
        v("standUpFaceDownAnimName", standUpFaceDownAnimName);
        v("standUpFaceUpAnimName", standUpFaceUpAnimName);
        v("mainBody", mainBody);
    }
};
// Switch this ragdoll back to animation at the next ActivateRagDollSystem run.
struct DisableRagDollComp {};
// RagDollSystem has prepared the ragdoll.
struct RagDollReadyComp {};

// Cars (filled by the vehicles subsystem, read by characters).
// A person seated in a car: the player, or a follower. CarEntity is the
// car's id as saved records and analytics read it; PackedCarEntity is the
// same car checked against reuse, and the one to unpack.
struct InCarComp {
    int CarEntity = -1;
    Host::Ecs::PackedEntity PackedCarEntity;
};

// The entity's collisions damage cars and destructible props: cars, and the
// player's own body.
struct CanDestructComp {
    template <class V>
    void Fields(V&) {}
};

// A burning car: seconds left until it is destroyed. No longer a target.
struct CarFireComp {
    float Time = 0;
};

// The player breaking into a car. The ints are the ids saved records read;
// the packed entities beside them are checked before each use.
struct CarTheftProcessComp {
    float MaxTime = 0;
    float Time = 0;       // seconds left
    bool Blocked = false; // ends without entering
    int CarEntity = -1;
    int ProgressId = -1;       // the progress display
    bool HideButtons = false;  // the display hides its speed-up buttons
    bool IsTrafficCar = false; // traffic drove the car when the break-in began
    Host::Ecs::PackedEntity PackedCarEntity;
    Host::Ecs::PackedEntity PackedProgressId;
};
// A car that cannot be taken for Time seconds.
struct BlockedCarComp {
    float Time = 0;
    template <class V>
    void Fields(V& v) {
        v("Time", Time);
    }
};
// A car's passengers, put out on the street by SpawnPassengersComp.
struct CarPassengersComp {
    int count = 0;
    std::vector<Host::TemplateRef> prefabs;
    bool spawned = false;
    template <class V>
    void Fields(V& v) {
        v("count", count);
        v("prefabs", prefabs);
        v("spawned", spawned);
    }
};
// A car left by its driver, no longer driven by traffic.
struct DroppedCarComp {};
// The car the player drives.
struct PlayerCarComp {};
// Never unloaded or despawned.
struct KeepLoadedComp {
    template <class V>
    void Fields(V&) {}
};

// A police officer or police car. The sight system writes SeesPlayer and
// SeeTime (seconds seen without a break); the officers write the rest.
struct PoliceUnitComp {
    bool SeesPlayer = false;
    float SeeTime = 0;
    bool FollowPlayer = false;
    bool Arresting = false;
    template <class V>
    void Fields(V& v) {
        v("SeesPlayer", SeesPlayer);
        v("SeeTime", SeeTime);
        v("FollowPlayer", FollowPlayer);
        v("Arresting", Arresting);
    }
};
// The unit has a vision cone.
struct PoliceVisorComp {
    template <class V>
    void Fields(V&) {}
};
// The active camera's heading, written every frame by CameraDirectionSystem
// on every entity with InputComp.
struct CameraDirectionComp {
    float Angle = 0;               // degrees from world forward, clockwise seen from above
    Host::Vector3 Direction{0.0f}; // the flattened forward, unit length; zero looking straight down
};
// A car driven by the AI towards the player or a fixed point.
enum class AiCarState : uint8_t { None = 0, PathUpdate = 1, PathFollow = 2, MoveToPoint = 3, Stuck = 4 };
struct AiCarComp {
    PID AccelerationController{0, 0, 0};
    PID SteeringController{0, 0, 0};
    Host::Vector3 SeekerOffset{0.0f}; // the car's local point that drives to the target
    float AngleNormalizer = 0;
    float DistanceNormalizer = 0;
    float StuckDistanceThresh = 0;
    float MaxTurnDistance = 0; // straight run-out after a path corner
    float UpdateDelay = 0;     // while positive the AI does nothing
    bool IsInitialized = false;
    bool Disable = false; // hand the car back to traffic
    AiCarState State = AiCarState::None;
    float StuckCheckTimer = 0;
    uint8_t StuckStrategy = 0;
    Host::Vector3 LastCheckPos{0.0f};
    std::shared_ptr<Host::NavMeshPath> Path; // made on first use
    Host::Vector3 TargetMovePointPosition{0.0f};
    int CurrentPathCorner = 0;
    bool NeedCheckPathIntermediatePoint = false;
    float ForceMovePointTimer = 0;
    float PathUpdateTimer = 0;
    bool HasForcedTargetPosition = false;
    Host::Vector3 ForcedTargetPosition{0.0f};

    // The values both code paths that add the component give it.
    static AiCarComp Chase() {
        AiCarComp ai;
        ai.AccelerationController = PID(5, 0.1f, 0);
        ai.SteeringController = PID(2, 0.1f, 0);
        ai.SeekerOffset = Host::Vector3(0, 0, 2.5f);
        ai.AngleNormalizer = 5;
        ai.DistanceNormalizer = 100;
        ai.StuckDistanceThresh = 0.5f;
        ai.MaxTurnDistance = 7;
        return ai;
    }

    template <class V>
    void Fields(V& v) {
        v("SeekerOffset", SeekerOffset);
        v("AngleNormalizer", AngleNormalizer);
        v("DistanceNormalizer", DistanceNormalizer);
        v("StuckDistanceThresh", StuckDistanceThresh);
        v("MaxTurnDistance", MaxTurnDistance);
        v("HasForcedTargetPosition", HasForcedTargetPosition);
        v("ForcedTargetPosition", ForcedTargetPosition);
    }
};

// Items: a request to clear the new-item marks, of every item or of one type.
struct UpdateItemsNewStateComp {
    bool All = false;
    Kestrine::ItemType ItemType = Kestrine::ItemType::Money; // used when All is clear
};

} // namespace Kestrine
