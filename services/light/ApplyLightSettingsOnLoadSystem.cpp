/*
 * Loads the configured asset and passes it with the resources' scene to LightSettingsController,
 * where a null asset changes nothing.
 */
#include "services/light/ApplyLightSettingsOnLoadSystem.h"

#include "core/config/GameConfig.h"
#include "host/content/Resources.h"
#include "services/light/LevelLightSettingsConfig.h"
#include "services/light/LightSettingsController.h"

namespace Kestrine {

void ApplyLightSettingsOnLoadSystem::Init(Host::Ecs::Systems& systems) {
    const GameConfig* config = systems.TryGet<GameConfig>();
    Host::Resources* resources = systems.TryGet<Host::Resources>();
    // Config, resources and a set reference are all needed; otherwise Init ends before anything is
    // loaded.
    if (!config || !resources || !config->defaultLightSettings.IsSet()) return;
    const auto settings = resources->LoadConfig<LevelLightSettingsConfig>(config->defaultLightSettings.path);
    LightSettingsController::Apply(settings.get(), resources->GetScene());
}

} // namespace Kestrine
