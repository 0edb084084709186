// Makes an object pulse: named shader floats of all its mesh renderers
// follow a looping curve while enabled; disabling gives every renderer its
// shared material back, so the pulse leaves no trace.
#pragma once

#include "core/bridge/MonoLink.h"
#include "core/config/CurveField.h" // reads `curve` from content
#include "host/math/Curve.h"
#include "host/render/Material.h"
#include "host/scene/Behaviour.h"

#include <string>
#include <vector>

namespace Host {
class MeshRenderer;
}

namespace Kestrine {

class ShaderBlinkAnimation : public Host::Behaviour {
public:
    std::vector<std::string> shaderProperties;
    Host::Curve curve;

    template <class V>
    void Fields(V& v) {
        v("shaderProperties", shaderProperties);
        v("curve", curve);
    }

    void OnEnable() override;
    void Update() override;
    void OnDisable() override;

    float CurrentTime() const { return time; }

private:
    std::vector<int> propertyIds;
    std::vector<Host::ComponentHandle<Host::MeshRenderer>> renderers;
    std::vector<Host::MaterialPtr> sharedMaterials;
    bool isInit = false;
    float time = 0;
    float endTime = 0;
};

struct ShaderBlinkAnimationComp {
    Host::ComponentHandle<ShaderBlinkAnimation> Effect;
    template <class V>
    void Fields(V& v) {
        v("Effect", Effect);
    }
};

// Quest requests to switch an entity's blink on or off.
struct EnableObjectHightlightComp {};
struct DisableObjectHightlightComp {};

class ShaderBlinkAnimationLink : public MonoLink<ShaderBlinkAnimationComp> {};

} // namespace Kestrine
