// The reactions designers attach to the collection of a prop; the item
// collection runs them (Host::InvokeActions) when it collects the prop.
#pragma once

#include "host/scene/ActionList.h"
#include "host/scene/Behaviour.h"

namespace Kestrine {

class DropEvents : public Host::Behaviour {
public:
    Host::ActionList collected;

    template <class V>
    void Fields(V& v) {
        v("collected", collected);
    }
};

} // namespace Kestrine
