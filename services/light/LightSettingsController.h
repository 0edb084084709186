// Writes a level's light settings into the render settings. Fog values are
// written only when the asset turns fog on; with fog off the earlier fog
// colour and distances stay.
#pragma once

namespace Host {
class Scene;
struct RenderSettingsData;
} // namespace Host

namespace Kestrine {

class LevelLightSettingsConfig;

class LightSettingsController {
public:
    // No asset changes nothing.
    static void Apply(const LevelLightSettingsConfig* settings, Host::RenderSettingsData& target);
    // Into the scene's render settings, made when the scene has none.
    static void Apply(const LevelLightSettingsConfig* settings, Host::Scene& scene);
};

} // namespace Kestrine
