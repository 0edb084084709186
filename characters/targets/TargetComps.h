// Selection priority of a possible target (0 without it; negative: never chosen).
#pragma once

#include "host/scene/Fields.h"

namespace Kestrine {

struct AttackPriorityComp {
    int priority = 0;
    template <class V>
    void Fields(V& v) {
        v("priority", priority);
    }
};

} // namespace Kestrine
