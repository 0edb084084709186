// Requests that the common entity systems serve on an entity's scene object,
// components that only carry designer data (HumanComp, WorldComp) and the
// quest marks.
#pragma once

#include "core/data/QuestObjectComp.h"
#include "host/math/Math.h"
#include "host/physics/PhysicsTypes.h"
#include "host/scene/Behaviour.h"
#include "host/scene/Fields.h"
#include "host/scene/ObjectHandle.h"
#include "host/traffic/TrafficSimulation.h"

template <>
struct Host::EnumNames<Host::ForceMode> {
    static constexpr Host::EnumName<Host::ForceMode> Values[] = {
        {Host::ForceMode::Force, "Force"},
        {Host::ForceMode::Acceleration, "Acceleration"},
        {Host::ForceMode::Impulse, "Impulse"},
        {Host::ForceMode::VelocityChange, "VelocityChange"},
    };
};

namespace Kestrine {

struct AddForceComp {
    Host::Vector3 Force{0.0f};
    Host::ForceMode Mode = Host::ForceMode::Force;
};

struct ImpactComp {
    Host::Vector3 Force{0.0f}; // applied as a continuous force
};

struct ChangeLayerComp {
    int Layer = 0;
    float Time = 0; // seconds before the change
};

struct ChangeTransformScaleComp {
    Host::Vector3 Scale{1.0f};
};

struct CopyTransformComp {
    Host::ObjectHandle Transform; // the object to follow
    bool CopyPosition = false;
    bool CopyRotation = false;
};

struct LerpTransformComp {
    Host::Vector3 StartPosition{0.0f};
    Host::Vector3 EndPosition{0.0f};
    float LerpTime = 0;
    float Progress = 0; // 0 to 1
};

struct RemoveMeshCollidersComp {
    template <class V>
    void Fields(V&) {}
};

// The mark of a person.
struct HumanComp {
    float stamina = 0;          // subtracted from the player level's stun chance
    float panicProbability = 0; // chance in [0, 1] that a panic command reaches this person
    float panicTime = 0;        // seconds the panic lasts

    template <class V>
    void Fields(V& v) {
        v("stamina", stamina);
        v("panicProbability", panicProbability);
        v("panicTime", panicTime);
    }
};

// Quest marks that other subsystems honour: a quest's target and the
// objects a quest placed are spared when traffic clears an area.
struct QuestTargetComp {};

// The world object's traffic package.
struct WorldComp {
    Host::ComponentHandle<Host::TrafficSimulation> trafficComponent;

    template <class V>
    void Fields(V& v) {
        v("trafficComponent", trafficComponent);
    }
};

} // namespace Kestrine
