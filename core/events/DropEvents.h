// The reactions designers attach to the collection of a prop: each names an
// object and a message that the object's behaviours handle (OnMessage). The
// item collection runs them when it collects the prop.
#pragma once

#include "host/scene/Behaviour.h"
#include "host/scene/SceneObject.h"

#include <string>
#include <vector>

namespace Kestrine {

struct SceneReaction {
    Host::ObjectHandle target;
    std::string message;

    template <class V>
    void Fields(V& v) {
        v("target", target);
        v("message", message);
    }
    // A reaction whose target is gone does nothing.
    void Invoke() const {
        if (Host::SceneObject* object = target.Get()) object->SendMessage(message);
    }
};

class DropEvents : public Host::Behaviour {
public:
    std::vector<SceneReaction> collected;

    template <class V>
    void Fields(V& v) {
        v("collected", collected);
    }
};

} // namespace Kestrine
