// Combat feedback records: the hit flash of an object's material, the guide
// line between the player and his follower.
#pragma once

#include "core/bridge/MonoLink.h"
#include "host/render/Material.h"

namespace Kestrine {

// "_BlendTint" held at Value for DelayDuration seconds, then faded to 0
// over FadeDuration. Material is the object's own instance, taken when the
// flash is first prepared, so a hit flashes that object only.
struct MaterialDamageEffectComp {
    Host::MaterialPtr Material;
    float Value = 1;
    float DelayDuration = 0.1f;
    float FadeDuration = 0.2f;
    template <class V>
    void Fields(V& v) {
        v("Value", Value);
        v("DelayDuration", DelayDuration);
        v("FadeDuration", FadeDuration);
    }
};
struct ReadyMaterialDamageEffectComp {};
// A running flash: seconds left.
struct DamageEffectProgressComp {
    float Timer = 0;
};

struct FollowLineTargetComp {};

class MaterialDamegeEffectLink : public MonoLink<MaterialDamageEffectComp> {};

} // namespace Kestrine
