// Scene-wide lighting and fog: one sun, an ambient term and distance fog.
// A scene sets them with a RenderSettings behaviour (the first active one
// counts); without one the defaults below hold.
#pragma once

#include "host/math/Math.h"
#include "host/scene/Behaviour.h"
#include "host/scene/Fields.h"

#include <string>

namespace Host {

// Values as the light settings assets store them.
enum class FogMode { Linear = 1, Exponential = 2, ExponentialSquared = 3 };
enum class AmbientMode { Skybox = 0, Trilight = 1, Flat = 3, Custom = 4 };

template <>
struct EnumNames<AmbientMode> {
    static constexpr EnumName<AmbientMode> Values[] = {{AmbientMode::Skybox, "Skybox"},
                                                       {AmbientMode::Trilight, "Trilight"},
                                                       {AmbientMode::Flat, "Flat"},
                                                       {AmbientMode::Custom, "Custom"}};
};

template <>
struct EnumNames<FogMode> {
    static constexpr EnumName<FogMode> Values[] = {{FogMode::Linear, "Linear"},
                                                   {FogMode::Exponential, "Exponential"},
                                                   {FogMode::ExponentialSquared, "ExponentialSquared"}};
};

struct RenderSettingsData {
    Color background{0.53f, 0.70f, 0.88f, 1.0f};   // where nothing is drawn
    Color ambientLight{0.45f, 0.47f, 0.52f, 1.0f}; // the ambient (sky) colour
    AmbientMode ambientMode = AmbientMode::Flat;
    float ambientIntensity = 1.0f;
    Color ambientEquatorColor{0.45f, 0.47f, 0.52f, 1.0f};
    Color ambientGroundColor{0.45f, 0.47f, 0.52f, 1.0f};
    Color subtractiveShadowColor{0.0f, 0.0f, 0.0f, 1.0f};
    std::string skybox;                        // material path, none when empty
    std::string customReflection;              // cubemap path, none when empty
    Vector3 sunDirection{0.35f, -0.8f, 0.45f}; // the way the light travels
    Color sunColor{1.0f, 0.96f, 0.88f, 1.0f};
    float sunIntensity = 0.75f;

    bool fog = false;
    FogMode fogMode = FogMode::Linear;
    Color fogColor{0.7f, 0.78f, 0.86f, 1.0f};
    float fogDensity = 0.01f;
    float fogStartDistance = 60.0f;
    float fogEndDistance = 300.0f;

    template <class V>
    void Fields(V& v) {
        v("background", background);
        v("ambientLight", ambientLight);
        v("ambientMode", ambientMode);
        v("ambientIntensity", ambientIntensity);
        v("ambientEquatorColor", ambientEquatorColor);
        v("ambientGroundColor", ambientGroundColor);
        v("subtractiveShadowColor", subtractiveShadowColor);
        v("skybox", skybox);
        v("customReflection", customReflection);
        v("sunDirection", sunDirection);
        v("sunColor", sunColor);
        v("sunIntensity", sunIntensity);
        v("fog", fog);
        v("fogMode", fogMode);
        v("fogColor", fogColor);
        v("fogDensity", fogDensity);
        v("fogStartDistance", fogStartDistance);
        v("fogEndDistance", fogEndDistance);
    }
};

class RenderSettings : public Behaviour {
public:
    RenderSettingsData values;

    template <class V>
    void Fields(V& v) {
        values.Fields(v);
    }
};

} // namespace Host
