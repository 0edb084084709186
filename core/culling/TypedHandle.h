// A handle to exactly this behaviour, typed (SceneObject::GetHandle finds
// the first of a type on the object, which may be another one).
#pragma once

#include "host/scene/Behaviour.h"
#include "host/scene/ObjectHandle.h"

namespace Kestrine {

template <class T>
Host::ComponentHandle<T> TypedHandle(const T& behaviour) {
    const Host::ComponentHandle<Host::Behaviour> handle = behaviour.Handle();
    return Host::ComponentHandle<T>(handle.GetScene(), handle.Index(), handle.Generation());
}

} // namespace Kestrine
