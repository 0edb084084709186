// Requests and timers of gun handling: equip a gun from the template, the
// pauses between shots and of a reload.
#pragma once

#include "core/config/GunConfig.h"
#include "host/content/ResourceRef.h"
#include "host/scene/Fields.h"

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

} // namespace Kestrine
