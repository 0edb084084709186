// The attack interaction: walking up to certain NPCs fills a ring around
// them, and a full ring makes the NPC the player's forced target.
#pragma once

#include "core/bridge/MonoLink.h"
#include "core/config/GunConfig.h"
#include "host/content/ResourceRef.h"
#include "host/scene/Fields.h"
#include "host/scene/ObjectHandle.h"

namespace Kestrine {

class AttackIndicatorView;

struct AttackInteractionComp {
    float Time = 0;   // length of the countdown, seconds
    float Radius = 0; // ground distance within which it starts and runs
    template <class V>
    void Fields(V& v) {
        v("Time", Time);
        v("Radius", Radius);
    }
};

struct AttackInteractionIndicatorComp {
    Host::ComponentHandle<Kestrine::AttackIndicatorView> View;
    template <class V>
    void Fields(V& v) {
        v("View", View);
    }
};

struct AttackInteractionProgressComp {
    float Timer = 0; // seconds left
};

struct ActiveAttackInteractionTargetComp {};
struct ActiveAttackIndicatorComp {};
struct AttackIndicatorInProgressComp {};
struct AttackInteractionViewInitilizedComp {};

// A melee weapon drawn for an interaction, put away Timer seconds after the
// last candidate unless the player switched weapons meanwhile.
struct TempWeaponHolderComp {
    float Timer = 0;
    Host::ResourceRef<Kestrine::GunConfig> GunConfig;
};

class AttackInteractionLink : public MonoLink<AttackInteractionComp> {};
class AttackInteractionIndicatorLink : public MonoLink<AttackInteractionIndicatorComp> {};

} // namespace Kestrine
