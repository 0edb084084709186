// Components of the fighting features that health, damage and death read
// or write before those features exist in full: the side a character is
// on, an armed character's hostilities, battle mode, and the requests for
// a weapon, a panic, a timed follow and hit feedback.
#pragma once

#include "core/config/GunConfig.h"
#include "host/content/ResourceRef.h"
#include "host/math/Math.h"
#include "host/scene/Fields.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace Kestrine {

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

struct GunHolderComp {
    std::shared_ptr<const Kestrine::GunConfig> gunConfig; // the gun in hand; none: bare hands
    int inClip = 0;                                       // loaded rounds
    int inAmmo = 0;                                       // the reserve
    std::optional<FractionSet> autoAttackFractions;       // sides attacked on sight
    FractionSet alwaysAttackSet;                          // hostilities that never wear off
    template <class V>
    void Fields(V& v) {
        v("autoAttackFractions", autoAttackFractions);
        v("alwaysAttackSet", alwaysAttackSet);
    }
};

// While any exists, tapping does not attack; Time counts down in real time.
struct BlockForceAttackComp {
    float Time = 0;
};

struct BattleModeComp {
    template <class V>
    void Fields(V&) {}
};

struct SelectGunComp {
    Host::ResourceRef<Kestrine::GunConfig> GunConfig;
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

// The burning-wreck effect of a dead car.
struct DeadCarVfxComp {};

} // namespace Kestrine
