// Components of the fighting features that health, damage and death read
// or write before those features exist in full: the side a character is
// on, an armed character's hostilities, battle mode, and the requests for
// a weapon, a panic, a timed follow and hit feedback.
#pragma once

#include "core/config/GunConfig.h"
#include "core/data/PanicCommandComp.h"
#include "host/content/ResourceRef.h"
#include "host/math/Math.h"
#include "host/scene/Fields.h"
#include "host/scene/ObjectHandle.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace Host {
class SphereCollider;
}

namespace Kestrine {

class Gun;
class MonoEntity;
class RadiusRenderer;

enum class Fraction : uint8_t {
    Undefined = 0,
    Player = 1,
    Enemies = 2,
    GreenGang = 3,
    OrangeGang = 4,
    PurpleGang = 5,
    BlackGang = 6,
    Police = 10,
};

// A set of sides, kept as the list designers write.
using FractionSet = std::vector<Fraction>;

inline bool Contains(const FractionSet& set, Fraction f) { return std::find(set.begin(), set.end(), f) != set.end(); }
inline void Insert(FractionSet& set, Fraction f) {
    if (!Contains(set, f)) set.push_back(f);
}
inline void Erase(FractionSet& set, Fraction f) { std::erase(set, f); }

} // namespace Kestrine

template <>
struct Host::EnumNames<Kestrine::Fraction> {
    static constexpr Host::EnumName<Kestrine::Fraction> Values[] = {
        {Kestrine::Fraction::Undefined, "Undefined"},   {Kestrine::Fraction::Player, "Player"},
        {Kestrine::Fraction::Enemies, "Enemies"},       {Kestrine::Fraction::GreenGang, "GreenGang"},
        {Kestrine::Fraction::OrangeGang, "OrangeGang"}, {Kestrine::Fraction::PurpleGang, "PurpleGang"},
        {Kestrine::Fraction::BlackGang, "BlackGang"},   {Kestrine::Fraction::Police, "Police"},
    };
};

namespace Kestrine {

struct FractionComp {
    Kestrine::Fraction fraction = Kestrine::Fraction::Undefined;
    template <class V>
    void Fields(V& v) {
        v("fraction", fraction);
    }
};

// An armed character: its detection sphere, the hand holding the gun model,
// the gun held now with its rounds, and the sides it attacks. The designer
// fields come from GunHolderLink; equipping fills the rest.
struct GunHolderComp {
    Host::ComponentHandle<Kestrine::RadiusRenderer> radiusRenderer; // the attack-radius ring
    Host::ComponentHandle<Host::SphereCollider> sphereCollider;     // the detection trigger
    Host::ObjectHandle gunParent;                                   // the hand holding the gun model
    FractionSet alwaysAttack;
    float detectRadius = 0;
    bool useDetectRadius = false;

    std::shared_ptr<const Kestrine::GunConfig> gunConfig; // the gun in hand; none until the first is equipped
    Host::ResourceRef<Kestrine::GunConfig> gunConfigPath; // where gunConfig was loaded from
    Host::ObjectHandle bulletSpawnPoint;
    Host::ComponentHandle<Kestrine::Gun> gun;
    Host::ObjectHandle gunObject;
    Host::ComponentHandle<Kestrine::MonoEntity> gunMonoEntity;
    int inClip = 0;
    int inAmmo = 0;

    std::optional<FractionSet> autoAttackFractions; // sides attacked on sight; built on the first frame
    FractionSet alwaysAttackSet;                    // hostilities that never wear off

    template <class V>
    void Fields(V& v) {
        v("radiusRenderer", radiusRenderer);
        v("sphereCollider", sphereCollider);
        v("gunParent", gunParent);
        v("alwaysAttack", alwaysAttack);
        v("detectRadius", detectRadius);
        v("useDetectRadius", useDetectRadius);
    }
};

// While any exists, tapping does not attack; Time counts down in real time.
struct BlockForceAttackComp {
    float Time = 0;
};

// The gun a holder holds now. A holder that has equipped nothing yet holds
// nothing: category None, attack radius 0.
inline const GunConfig& HeldGun(const GunHolderComp& holder) {
    static const GunConfig kNone = [] {
        GunConfig none;
        none.category = GunCategory::None;
        none.attackRadius = 0;
        return none;
    }();
    return holder.gunConfig ? *holder.gunConfig : kNone;
}

// A character in battle mode: it looks for targets and fights.
struct BattleModeComp {
    bool alwaysOn = false; // never runs out
    float timeToReset = 0; // seconds left, counted while alwaysOn is clear
    template <class V>
    void Fields(V& v) {
        v("alwaysOn", alwaysOn);
        v("timeToReset", timeToReset);
    }
};

// Retreating to cover: neither aims nor fires, the gun lowered.
struct RetreatingComp {};

// Switch the player's gun (served when he is not in a car).
struct SelectGunComp {
    Host::ResourceRef<Kestrine::GunConfig> GunConfig;
};

// On a car: put its passengers out on the street (theft, police stops).
struct SpawnPassengersComp {
    bool AddPanic = false;
    bool AddRagDoll = false;
};

struct AddPanicComp {
    bool ForceRunAway = false;
    bool Forced = false;
};

struct FollowTimerComp {
    float Time = 0;
};

struct DamageNumberSpawnComp {
    float Damage = 0;
};

struct PlayDamageEffectComp {
    Host::Vector3 point{0.0f};
};

// The wreck sequence of a dead car: Started after its explosion frame, then
// Delay seconds until the disappearance.
struct DeadCarVfxComp {
    bool Started = false;
    float Delay = 0;
};

} // namespace Kestrine
