// Character components that the movement, player and camera systems read
// and that other character features (combat, health, following, ragdolls)
// fill. Each holds the fields read here; the feature that owns it adds the
// rest beside its systems.
#pragma once

#include "core/data/ItemType.h"
#include "host/ecs/Entity.h"
#include "host/math/Math.h"
#include "host/scene/ObjectHandle.h"

#include <limits>
#include <string>
#include <vector>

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
};
// Leave any car and stop following.
struct AgentStopFollowComp {};

// Combat: targets of a holder, marks and bars on targets.
struct AttackableComp {};
// A holder's candidate targets, packed so that an ended and recycled id
// never counts; its targets leave the list when they end (DestroySystem).
struct AttackTargetsComp {
    std::vector<Host::Ecs::PackedEntity> Targets; // in the order found, no duplicates
    Host::Ecs::PackedEntity Entity;               // the chosen one; kept when nothing is chosen
    bool HasTarget = false;                       // Entity is valid this frame
};
struct TargetMarkComp {
    Host::ObjectHandle mark;
};
struct InBattleComp {};

// Health and state.
struct DeadComp {};
struct PanicComp {};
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
struct RagDollComp {
    Host::ObjectHandle root; // the ragdoll's root transform
    template <class V>
    void Fields(V& v) {
        v("root", root);
    }
};

// Cars (filled by the vehicles subsystem, read by characters).
struct InCarComp {
    Host::Ecs::PackedEntity CarEntity;
};
struct CarComp {};
// A car that cannot be taken for Time seconds.
struct BlockedCarComp {
    float Time = 0;
};
// The active camera's heading, written every frame by CameraDirectionSystem
// on every entity with InputComp.
struct CameraDirectionComp {
    float Angle = 0;               // degrees from world forward, clockwise seen from above
    Host::Vector3 Direction{0.0f}; // the flattened forward, unit length; zero looking straight down
};
struct AiCarComp {
    bool HasForcedTargetPosition = false;
    Host::Vector3 ForcedTargetPosition{0.0f};
};

// Items: a request to clear the new-item marks, of every item or of one type.
struct UpdateItemsNewStateComp {
    bool All = false;
    Kestrine::ItemType ItemType = Kestrine::ItemType::Money; // used when All is clear
};

} // namespace Kestrine
