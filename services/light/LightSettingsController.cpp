/*
 * The scene overload finds or creates the render settings and passes their values to the other
 * overload, which does the copying field by field.
 */
#include "services/light/LightSettingsController.h"

#include "host/render/RenderSettings.h"
#include "host/scene/Scene.h"
#include "host/scene/SceneObject.h"
#include "services/light/LevelLightSettingsConfig.h"

namespace Kestrine {

void LightSettingsController::Apply(const LevelLightSettingsConfig* settings, Host::RenderSettingsData& target) {
    if (!settings) return;
    target.subtractiveShadowColor = settings->RealtimeShadowColor();
    target.skybox = settings->SkyboxMaterial().path;
    target.ambientMode = settings->AmbientMode();
    target.ambientIntensity = settings->AmbientIntensity();
    // The colours go in whatever the mode uses.
    target.ambientLight = settings->AmbientColor();
    target.ambientGroundColor = settings->GroundColor();
    target.ambientEquatorColor = settings->EquatorColor();
    target.customReflection = settings->EnvironmentReflectionCubemap().path;
    // Written before the early return, so an asset without fog also switches off fog that was on.
    target.fog = settings->FogEnabled();
    if (!settings->FogEnabled()) return;
    target.fogMode = settings->FogMode();
    target.fogColor = settings->FogColor();
    target.fogStartDistance = settings->FogStartDistance();
    target.fogEndDistance = settings->FogEndDistance();
    target.fogDensity = settings->FogDensity();
}

void LightSettingsController::Apply(const LevelLightSettingsConfig* settings, Host::Scene& scene) {
    // Checked here as well as in the other overload, since otherwise a null asset would still
    // create an empty settings object.
    if (!settings) return;
    // If the scene has several render settings, only the first one is changed.
    Host::RenderSettings* render = scene.Tracked<Host::RenderSettings>().First();
    if (!render) render = &scene.CreateObject("Light Settings").AddBehaviour<Host::RenderSettings>();
    Apply(settings, render->values);
}

} // namespace Kestrine
