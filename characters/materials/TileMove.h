// Scrolls a material's texture and cycles its colour's hue on a decorative
// object. The material is this renderer's own copy, so nothing else changes.
#pragma once

#include "host/render/Material.h"
#include "host/scene/Behaviour.h"

#include <string>

namespace Host {
class MeshRenderer;
}

namespace Kestrine {

class TileMove : public Host::Behaviour {
public:
    // Scales the sweep between the two hues: a ChangeColorSpeed of 10 reaches the far hue at time
    // 10 and is back at time 20.
    static constexpr float ColorChangeSpeedMultiplier = 0.01f;
    // Scales the hue step added per Update in random mode: a speed of 10 adds 0.001, a full circle
    // in 1000 updates.
    static constexpr float RandomColorChangeSpeedMultiplier = 0.0001f;

    // Slot in the renderer's material list; a negative or too large index leaves the object
    // unanimated.
    int MaterialID = 0;
    std::string TileShaderMapName = "_MainTex";
    Host::Vector2 SpeedUV{0.0f};
    // Init turns this off when the material lacks the colour property.
    bool ChangeColor = true;
    bool RandomColor = false;
    Host::Color Color_1{1.0f};
    Host::Color Color_2{1.0f};
    std::string ShaderColorName = "_BaseColor";
    float ChangeColorSpeed = 0;
    bool IgnoreMaterialAlpha = false;

    template <class V>
    void Fields(V& v) {
        v("MaterialID", MaterialID);
        v("TileShaderMapName", TileShaderMapName);
        v("SpeedUV", SpeedUV);
        v("ChangeColor", ChangeColor);
        v("RandomColor", RandomColor);
        v("Color_1", Color_1);
        v("Color_2", Color_2);
        v("ShaderColorName", ShaderColorName);
        v("ChangeColorSpeed", ChangeColorSpeed);
        v("IgnoreMaterialAlpha", IgnoreMaterialAlpha);
    }

    bool CanBeRemovedFromUpdate() const { return false; }

    void OnEnable() override { Init(); }
    void Init();
    void Update() override;

    // Null until Init has made the copy, and still null if it found no usable slot.
    const Host::MaterialPtr& OwnMaterial() const { return m_Material; }

private:
    bool m_Initialized = false;
    Host::ComponentHandle<Host::MeshRenderer> m_Renderer;
    Host::MaterialPtr m_Material;
    int m_ShaderColorNameID = 0;
    // Only its alpha is used, to restore the transparency that the HSV round trip does not carry.
    Host::Color m_OriginalColor{1.0f};
    float m_MinHue = 0;
    float m_MaxHue = 0;
};

} // namespace Kestrine
