// The wanted state of the player that the police, the panels and the
// tutorial share, and the crime noises and requests of the wanted level.
#pragma once

#include "host/ecs/Entity.h"
#include "host/math/Math.h"

namespace Kestrine {

// On the player while wanted; Stars is derived from Score every frame.
struct WantedComp {
    int Score = 0;
    int Stars = 0;
    float NotVisibleTime = 0;
    float ResetTime = 0; // seconds counted towards losing the level
    bool Hide = false;   // hidden from the police
};

// A tag on a new entity: every WantedComp goes back to its reset values.
struct ResetWantedComp {};

// A tag on an entity of its own: while any exists the wanted level stays
// reset and its panel is hidden.
struct DisableWantedSystemComp {};

// A crime's circle on the ground: it sends police near it to look and calls
// more in when none react.
struct CrimeNoiseComp {
    Host::Vector3 Position{0.0f};
    float Radius = 0;
    float LifeTime = 0;
    float MaxLifeTime = 0;
    int Score = 0;
    int PoliceSpawnCount = 0;
    int ReactionCount = 0; // officers assigned or called in
};

// A request on an entity of its own: add Score to the player's wanted score.
struct AddWantedScoreComp {
    int Score = 0;
};

// A request on an entity of its own: bring one officer in on the circle.
struct SpawnPoliceAroundComp {
    Host::Vector3 Center{0.0f};
    float Radius = 0;
};

enum class InvestigationState { Undefined = 0, Walk = 1, Stop = 2 };

// On a police unit sent to a noise; the officers' walk owns all but NoiseEntity.
struct InvestigationComp {
    Host::Ecs::PackedEntity NoiseEntity;
    float Time = 0;
    bool Activated = false;
    InvestigationState State = InvestigationState::Undefined;
};

// A police unit whose scene object the wanted gate switched off.
struct DisabledPoliceUnitComp {};

} // namespace Kestrine
