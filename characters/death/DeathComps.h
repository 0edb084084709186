// Dying and dead: the one-step request to die, what a death switches on the
// character's objects, and the timer that removes a corpse.
#pragma once

#include "host/scene/ActionList.h"
#include "host/scene/Behaviour.h"
#include "host/scene/Fields.h"
#include "host/scene/ObjectHandle.h"

#include <vector>

namespace Kestrine {

struct DieComp {};

struct DieActionsComp {
    std::vector<Host::ObjectHandle> toDeactivate;
    std::vector<Host::ObjectHandle> toActivate;
    std::vector<Host::ComponentHandle<Host::Behaviour>> toDisable;
    std::vector<Host::ComponentHandle<Host::Behaviour>> toEnable;
    Host::ActionList onDie;
    template <class V>
    void Fields(V& v) {
        v("toDeactivate", toDeactivate);
        v("toActivate", toActivate);
        v("toDisable", toDisable);
        v("toEnable", toEnable);
        v("onDie", onDie);
    }
};

struct CorpseComp {
    float Delay = 0; // seconds until the corpse is removed
};

} // namespace Kestrine
