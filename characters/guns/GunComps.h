// Requests and timers of gun handling: equip a gun from the template, the
// pauses between shots and of a reload, and the analytics mark of a gun the
// player took.
#pragma once

#include "core/config/GunConfig.h"
#include "host/content/ResourceRef.h"
#include "host/scene/Fields.h"

#include <string>

namespace Kestrine {

// Equip this gun; copied from the template by LoadGunLink, removed when served.
struct LoadGunComp {
    Host::ResourceRef<Kestrine::GunConfig> gunConfig;
    template <class V>
    void Fields(V& v) {
        v("gunConfig", gunConfig);
    }
};

// The holder may not fire until Time has run out.
struct GunDelayComp {
    float Time = 0;
};

// The holder is reloading until Time has run out.
struct GunReloadComp {
    float Time = 0;
};

// A gun the player took, for the analytics (drained by the app services).
struct WeaponSelectionAnalyticsComp {
    std::string Name;
};

} // namespace Kestrine
