// The game scene's own service objects, registered at start-up and offered
// to every system.
#pragma once

#include "core/runner/ServiceLocator.h"
#include "core/spawn/PrefabFactory.h"
#include "host/scene/Behaviour.h"

namespace Kestrine {

class SceneConfig : public Host::Behaviour, public IInitializableService {
public:
    Host::ComponentHandle<PrefabFactory> prefabFactory;
    // The skid-mark renderer (vehicles' Skidmarks) and the sound controller,
    // typed as behaviours: their classes live above core.
    Host::ComponentHandle<Host::Behaviour> skidmarks;
    Host::ComponentHandle<Host::Behaviour> soundController;

    template <class V>
    void Fields(V& v) {
        v("prefabFactory", prefabFactory);
        v("skidmarks", skidmarks);
        v("soundController", soundController);
    }

    SceneConfig() = default;
    SceneConfig(const SceneConfig& other)
        : Host::Behaviour(other), prefabFactory(other.prefabFactory), skidmarks(other.skidmarks),
          soundController(other.soundController) {}

    // Hands the spawner the entity world.
    void Initialize() override;
};

} // namespace Kestrine
