/*
 * Gives the scene's PrefabFactory the entity world when services are initialised. Without a
 * registered world, the factory is left as it is.
 */
#include "core/config/SceneConfig.h"

#include "host/ecs/World.h"
#include "host/log/Log.h"

namespace Kestrine {

void SceneConfig::Initialize() {
    PrefabFactory* factory = prefabFactory.Get();
    if (!factory) {
        Host::Log::Warning("SceneConfig: the scene sets no PrefabFactory; spawn requests will wait");
        return;
    }
    Host::Ecs::World* world = nullptr;
    if (ServiceLocator::TryGet(world)) factory->SetWorld(world);
}

} // namespace Kestrine
