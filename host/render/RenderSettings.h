// Scene-wide lighting and fog: one sun, an ambient term and distance fog.
// A scene sets them with a RenderSettings behaviour (the first active one
// counts); without one the defaults below hold.
#pragma once

#include "host/math/Math.h"
#include "host/scene/Behaviour.h"
#include "host/scene/Fields.h"

namespace Host {

enum class FogMode { Linear, Exponential, ExponentialSquared };

template <>
struct EnumNames<FogMode> {
    static constexpr EnumName<FogMode> Values[] = {{FogMode::Linear, "Linear"},
                                                   {FogMode::Exponential, "Exponential"},
                                                   {FogMode::ExponentialSquared, "ExponentialSquared"}};
};

struct RenderSettingsData {
    Color background{0.53f, 0.70f, 0.88f, 1.0f}; // where nothing is drawn
    Color ambientLight{0.45f, 0.47f, 0.52f, 1.0f};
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
