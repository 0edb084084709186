// The line between a follower and its leader: a template instantiated once
// and kept by the player service; the follower-line system sets its ends.
#pragma once

#include "host/render/LineRenderer.h"
#include "host/scene/Behaviour.h"
#include "host/scene/ObjectHandle.h"

namespace Kestrine {

class FollowerLine : public Host::Behaviour {
public:
    Host::ObjectHandle objectA;
    Host::ObjectHandle objectB;
    Host::ComponentHandle<Host::LineRenderer> line;

    template <class V>
    void Fields(V& v) {
        v("objectA", objectA);
        v("objectB", objectB);
        v("line", line);
    }
};

} // namespace Kestrine
