// Damage records on bullets and melee weapons, and what a hit leaves on its
// victim: the last hit taken and a timed hostility.
#pragma once

#include "characters/shared/CombatComps.h"
#include "core/config/GunConfig.h"
#include "host/content/ResourceRef.h"
#include "host/ecs/Entity.h"
#include "host/math/Math.h"
#include "host/scene/Fields.h"

#include <cstdint>

namespace Kestrine {

enum class EDamageReasonType : uint8_t {
    Unknown = 0,
    Weapon = 1,
    World = 2,
    CarCollision = 3,
    Explosion = 4,
    Cheat = 5,
    Police = 6,
};

} // namespace Kestrine

template <>
struct Host::EnumNames<Kestrine::EDamageReasonType> {
    static constexpr Host::EnumName<Kestrine::EDamageReasonType> Values[] = {
        {Kestrine::EDamageReasonType::Unknown, "Unknown"},
        {Kestrine::EDamageReasonType::Weapon, "Weapon"},
        {Kestrine::EDamageReasonType::World, "World"},
        {Kestrine::EDamageReasonType::CarCollision, "CarCollision"},
        {Kestrine::EDamageReasonType::Explosion, "Explosion"},
        {Kestrine::EDamageReasonType::Cheat, "Cheat"},
        {Kestrine::EDamageReasonType::Police, "Police"},
    };
};

namespace Kestrine {

struct DamageComp {
    bool removeOnDamage = false; // the damaging object ends at its first hit
    float damage = 0;
    Host::Ecs::PackedEntity dealerEntity;
    Host::ResourceRef<GunConfig> gunConfig;
    template <class V>
    void Fields(V& v) {
        v("removeOnDamage", removeOnDamage);
        v("damage", damage);
        v("gunConfig", gunConfig);
    }
};

struct DamageScaledComp {};

struct LastDamageComp {
    float Damage = 0; // the whole hit, before armor
    Host::ResourceRef<Kestrine::GunConfig> GunConfig;
    Host::Vector3 Direction{0.0f}; // from the dealer to the victim, or zero
    EDamageReasonType Reason = EDamageReasonType::Unknown;
    Host::Ecs::PackedEntity DealerEntity;
};

struct ResetAgroComp {
    FractionSet Fractions; // sides this character turned hostile to
    float Time = 0;        // seconds until the hostility wears off
};

} // namespace Kestrine
