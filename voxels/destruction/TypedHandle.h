// A generation-checked handle to a behaviour, typed as the behaviour itself.
#pragma once

#include "host/scene/Behaviour.h"

namespace VoxelEngine {

template <class T>
Host::ComponentHandle<T> TypedHandle(const T& behaviour) {
    const Host::ComponentHandle<Host::Behaviour> handle = behaviour.Handle();
    return Host::ComponentHandle<T>(handle.GetScene(), handle.Index(), handle.Generation());
}

} // namespace VoxelEngine
