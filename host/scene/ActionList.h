// Designer callback lists: what a designer wires to an event ("on die",
// "activate mark"), as data. Each action names an object (a reference, so
// it is remapped in copies of a template) and a message that object's
// behaviours handle in OnMessage; nothing else can be called, so content
// cannot reach arbitrary code. In JSON:
//     "onDie": [ { "target": "Effects/Smoke", "message": "Play" },
//                { "target": "", "message": "SetActive", "argument": "false" } ]
// "SetActive" with "true"/"false" is handled by the object itself.
#pragma once

#include "host/scene/ObjectHandle.h"

#include <any>
#include <string>
#include <vector>

namespace Host {

struct BoundAction {
    ObjectHandle target;
    std::string message;
    std::string argument; // given to OnMessage as std::string when not empty

    template <class V>
    void Fields(V& v) {
        v("target", target);
        v("message", message);
        v("argument", argument);
    }
};

using ActionList = std::vector<BoundAction>;

// Runs the actions in order; a destroyed target is skipped. `argument` goes
// to actions that have none of their own. Returns how many were handled.
int InvokeActions(const ActionList& actions, const std::any& argument = {});

} // namespace Host
