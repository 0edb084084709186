/*
 * Gives the renderer a private copy of one material, then animates that copy. Init runs once, puts
 * the copy in the chosen slot and works out the hue range; Update sets the texture offset from the
 * clock and, if colour cycling is on, recolours the copy. Without a copy Update does nothing.
 */
#include "characters/materials/TileMove.h"

#include "core/bridge/MonoLink.h"
#include "host/render/ColorHsv.h"
#include "host/render/MeshRenderer.h"
#include "host/scene/SceneObject.h"
#include "host/time/Time.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace Kestrine {

namespace {

float Frac(float x) { return x - std::floor(x); }
float SignOf(float x) { return x < 0.0f ? -1.0f : 1.0f; }
// Triangle wave between 0 and 1 with period 2: 0.5 gives 0.5, 1.5 gives 0.5 and 2 gives 0.
float PingPong(float t) {
    const float m = t - 2.0f * std::floor(t / 2.0f);
    return m > 1.0f ? 2.0f - m : m;
}

} // namespace

void TileMove::Init() {
    if (m_Initialized) return;
    // Set before the checks, so an Init that finds no renderer or slot is not tried again.
    m_Initialized = true;
    Host::MeshRenderer* renderer = Object().GetBehaviour<Host::MeshRenderer>();
    if (!renderer) return;
    m_Renderer = HandleOf(*renderer);
    std::vector<Host::MaterialPtr> materials = renderer->SharedMaterials();
    if (MaterialID < 0) return;
    const auto index = static_cast<size_t>(MaterialID);
    if (index > materials.size()) return;
    if (index == materials.size()) {
        // The renderer's colour stands for its first material when it has none.
        if (index != 0) return;
        materials.push_back(std::make_shared<Host::Material>("Default", renderer->color));
    }
    // Copying before any write keeps other users of the shared material unchanged; an empty slot
    // gets a new material in the renderer's colour.
    m_Material = materials[index] ? std::make_shared<Host::Material>(*materials[index])
                                  : std::make_shared<Host::Material>("Default", renderer->color);
    materials[index] = m_Material;
    renderer->SetSharedMaterials(std::move(materials));

    const int colorId = Host::Material::PropertyToID(ShaderColorName);
    if (!m_Material->HasProperty(colorId)) {
        ChangeColor = false;
        return;
    }
    m_ShaderColorNameID = colorId;
    if (m_Material->PropertyType(colorId) == Host::MaterialPropertyType::Color)
        m_OriginalColor = m_Material->GetColor(colorId);
    if (!RandomColor) {
        const float a = Host::RgbToHsv(Color_1).x, b = Host::RgbToHsv(Color_2).x;
        // Sorted, so the order of the two colours does not matter; only their hues are used.
        m_MinHue = std::min(a, b);
        m_MaxHue = std::max(a, b);
    }
}

void TileMove::Update() {
    if (!m_Material) return;
    const auto time = static_cast<float>(GetTime().TimeSinceStart());
    if (SpeedUV.x * SpeedUV.x + SpeedUV.y * SpeedUV.y >= 1e-10f) {
        // Taken from total time rather than summed up, and kept within one tile: speed -0.25 at
        // time 6 gives 1.5, fraction 0.5, offset -0.5.
        const Host::Vector2 offset(SignOf(SpeedUV.x) * Frac(time * std::fabs(SpeedUV.x)),
                                   SignOf(SpeedUV.y) * Frac(time * std::fabs(SpeedUV.y)));
        m_Material->SetTextureOffset(Host::Material::PropertyToID(TileShaderMapName), offset);
    }
    if (!ChangeColor || ChangeColorSpeed == 0.0f) return;
    // Saturation and brightness are carried over from the current colour; the random mode also
    // takes its last hue from here, so the material itself holds that state.
    Host::Vector3 hsv = Host::RgbToHsv(m_Material->GetColor(m_ShaderColorNameID));
    if (RandomColor)
        hsv.x = Frac(hsv.x + ChangeColorSpeed * RandomColorChangeSpeedMultiplier);
    else
        hsv.x = m_MinHue + (m_MaxHue - m_MinHue) * PingPong(time * ChangeColorSpeed * ColorChangeSpeedMultiplier);
    Host::Color color = Host::HsvToRgb(hsv);
    color.a = IgnoreMaterialAlpha ? 1.0f : m_OriginalColor.a;
    m_Material->SetColor(m_ShaderColorNameID, color);
}

} // namespace Kestrine
