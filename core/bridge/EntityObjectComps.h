// The tie from an entity to its scene object, and the designer-given name of
// an object. Held as handles: the entity keeps no scene object alive.
#pragma once

#include "host/scene/ObjectHandle.h"

#include <string>

namespace Kestrine {

class MonoEntity;

struct GameObjectComp {
    Host::ObjectHandle GameObject;
    // The same object: its transform is GameObject->GetTransform().
    Host::ObjectHandle Transform;
    Host::ComponentHandle<Kestrine::MonoEntity> MonoEntity;
    bool UsePooling = false;
};

struct ReferenceIdComp {
    std::string Id;
    template <class V>
    void Fields(V& v) {
        v("Id", Id);
    }
};

} // namespace Kestrine
