// A level's environment lighting as the designers set it: ambient light,
// skybox, reflections and fog. LightSettingsController writes it into the
// scene's render settings.
#pragma once

#include "core/config/ConfigAssets.h"
#include "host/math/Math.h"
#include "host/render/RenderSettings.h"

#include <string>

namespace Kestrine {

// Declared only, as it merely serves as the type argument of the reference below.
struct CubemapAsset;

// The fields are filled through Fields and read through the const accessors. The defaults are not
// neutral: a config left as constructed still overwrites the scene with ambient intensity 0, zero
// colours and fog off.
class LevelLightSettingsConfig {
public:
    // The controller passes on only the path of this reference.
    MaterialRef _skyboxMaterial;
    Host::AmbientMode _ambientMode = Host::AmbientMode::Flat;
    // Written to the render settings as the subtractive shadow colour.
    Host::Color _realtimeShadowColor{0.0f, 0.0f, 0.0f, 0.0f};
    float _ambientIntensity = 0.0f;
    // This colour and the equator and ground colours are applied in every ambient mode, so unused
    // ones should still hold sensible values.
    Host::Color _ambientColor{0.0f, 0.0f, 0.0f, 0.0f};
    Host::Color _equatorColor{0.0f, 0.0f, 0.0f, 0.0f};
    Host::Color _groundColor{0.0f, 0.0f, 0.0f, 0.0f};
    // Its path becomes the scene's custom reflection.
    Host::ResourceRef<CubemapAsset> _environmentReflectionCubemap;
    // Decides whether the five fog values below are applied at all; when it is false they have no
    // effect on the scene.
    bool _fogEnabled = false;
    Host::FogMode _fogMode = Host::FogMode::Linear;
    Host::Color _fogColor{1.0f, 1.0f, 1.0f, 1.0f};
    // Start, end and density are all handed over whatever the fog mode is.
    float _fogStartDistance = 50.0f;
    float _fogEndDistance = 200.0f;
    float _fogDensity = 0.005f;

    const MaterialRef& SkyboxMaterial() const { return _skyboxMaterial; }
    Host::AmbientMode AmbientMode() const { return _ambientMode; }
    const Host::Color& RealtimeShadowColor() const { return _realtimeShadowColor; }
    float AmbientIntensity() const { return _ambientIntensity; }
    const Host::Color& AmbientColor() const { return _ambientColor; }
    const Host::Color& EquatorColor() const { return _equatorColor; }
    const Host::Color& GroundColor() const { return _groundColor; }
    // Returned by reference, so the result is valid only as long as this config lives.
    const Host::ResourceRef<CubemapAsset>& EnvironmentReflectionCubemap() const {
        return _environmentReflectionCubemap;
    }
    bool FogEnabled() const { return _fogEnabled; }
    Host::FogMode FogMode() const { return _fogMode; }
    const Host::Color& FogColor() const { return _fogColor; }
    float FogStartDistance() const { return _fogStartDistance; }
    float FogEndDistance() const { return _fogEndDistance; }
    float FogDensity() const { return _fogDensity; }

    // Each key repeats its member's name. A new field needs an entry here as well, or the visitor
    // never sees it and it keeps its default.
    template <class V>
    void Fields(V& v) {
        v("_skyboxMaterial", _skyboxMaterial);
        v("_ambientMode", _ambientMode);
        v("_realtimeShadowColor", _realtimeShadowColor);
        v("_ambientIntensity", _ambientIntensity);
        v("_ambientColor", _ambientColor);
        v("_equatorColor", _equatorColor);
        v("_groundColor", _groundColor);
        v("_environmentReflectionCubemap", _environmentReflectionCubemap);
        v("_fogEnabled", _fogEnabled);
        v("_fogMode", _fogMode);
        v("_fogColor", _fogColor);
        v("_fogStartDistance", _fogStartDistance);
        v("_fogEndDistance", _fogEndDistance);
        v("_fogDensity", _fogDensity);
    }
};

} // namespace Kestrine
