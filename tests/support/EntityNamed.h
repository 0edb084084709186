// The entity behind a named scene object, for live tests that look up what
// the content placed.
#pragma once

#include "core/bridge/MonoEntity.h"
#include "host/ecs/Entity.h"
#include "host/scene/Scene.h"
#include "host/scene/SceneObject.h"

#include <optional>

namespace Kestrine::Testing {

// The entity of the scene object with this name, if it has one.
inline std::optional<Host::Ecs::Entity> EntityNamed(const Host::Scene& scene, const char* name) {
    const Host::SceneObject* object = scene.FindObject(name);
    const MonoEntity* link = object ? object->GetBehaviour<MonoEntity>() : nullptr;
    return link ? std::optional<Host::Ecs::Entity>(link->Entity()) : std::nullopt;
}

} // namespace Kestrine::Testing
