// Health beyond the hit points themselves (HealthComp, in core): level
// scaling, regeneration and its pauses, supply healing, the world-space bar,
// armor and its supplies, and the mark that stops damage during cutscenes.
#pragma once

#include "characters/health/BurnBar.h"
#include "core/data/HealthComp.h"
#include "host/scene/Fields.h"
#include "host/scene/ObjectHandle.h"
#include "host/ui/CanvasGroup.h"

namespace Kestrine {

struct HealthScaledComp {};

struct HealthRegenComp {
    float healthPerSecond = 0;
    bool regenerating = false; // health rose this frame and is still below maximum
    template <class V>
    void Fields(V& v) {
        v("healthPerSecond", healthPerSecond);
        v("regenerating", regenerating);
    }
};

struct BlockHealthRegenComp {
    float Time = 0;
};

struct HealthRestoreComp {
    float Time = 0;
    float WorkTime = 0;
    float TickTime = 0;
    float WorkTickTime = 0;
    float HealPerTick = 0;
};

struct HpBarComp {
    Host::ObjectHandle go;
    Host::ComponentHandle<Kestrine::BurnBar> burnBar;
    Host::ComponentHandle<Host::CanvasGroup> canvasGroup; // optional: fades the bar
    Host::ObjectHandle alertGo;                           // optional
    float showTime = 0;
    template <class V>
    void Fields(V& v) {
        v("go", go);
        v("burnBar", burnBar);
        v("canvasGroup", canvasGroup);
        v("alertGo", alertGo);
        v("showTime", showTime);
    }
};

// Keeps the bar on while present.
struct HpBarUpdateComp {
    bool Hide = false;
    float ShowTime = 0;
    float HideTime = 0;
    bool ShowAlert = false;
};

struct ArmorComp {
    float maxValue = 0;
    float value = 0;
    template <class V>
    void Fields(V& v) {
        v("maxValue", maxValue);
        v("value", value);
    }
};

struct AddArmorPerTimeComp {
    float Time = 0;
    float WorkTime = 0;
    float TickTime = 0;
    float WorkTickTime = 0;
    float ArmorPerTick = 0;
};

struct DisableDamageSystemsComp {};

} // namespace Kestrine
