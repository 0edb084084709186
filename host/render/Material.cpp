/*
 * Keeps a material's properties in three maps, for floats, colours and texture offsets, keyed by
 * an id hashed from the property name. Getters return a fallback for an absent id, and the drawn
 * colour is worked out from the stored properties on each call.
 */
#include "host/render/Material.h"

#include <algorithm>

namespace Host {

int Material::PropertyToID(std::string_view name) {
    // FNV-1a, folded to a non-negative int.
    uint32_t hash = 2166136261u;
    for (unsigned char c : name) {
        hash ^= c;
        hash *= 16777619u;
    }
    // Dropping the top bit keeps the id non-negative. Two names with the same hash would share one
    // entry.
    return static_cast<int>(hash & 0x7fffffffu);
}

int Material::BaseColorId() {
    static const int id = PropertyToID("_BaseColor");
    return id;
}
int Material::ColorId() {
    static const int id = PropertyToID("_Color");
    return id;
}
int Material::MainTexId() {
    static const int id = PropertyToID("_MainTex");
    return id;
}

int Material::BlendTintId() {
    static const int id = PropertyToID("_BlendTint");
    return id;
}

MaterialPropertyType Material::PropertyType(int id) const {
    // The maps are separate, so one id can be in several; the float is reported first, then the
    // colour, then the offset.
    if (_floats.count(id)) return MaterialPropertyType::Float;
    if (_colors.count(id)) return MaterialPropertyType::Color;
    if (_offsets.count(id)) return MaterialPropertyType::TextureOffset;
    return MaterialPropertyType::None;
}

float Material::GetFloat(int id, float fallback) const {
    auto it = _floats.find(id);
    return it == _floats.end() ? fallback : it->second;
}

Color Material::GetColor(int id, Color fallback) const {
    auto it = _colors.find(id);
    return it == _colors.end() ? fallback : it->second;
}

Vector2 Material::GetTextureOffset(int id) const {
    auto it = _offsets.find(id);
    return it == _offsets.end() ? Vector2(0.0f) : it->second;
}

Color Material::MainColor() const {
    auto it = _colors.find(BaseColorId());
    if (it != _colors.end()) return it->second;
    return GetColor(ColorId(), Color(1.0f));
}

Color Material::DrawnColor() const {
    const Color main = MainColor();
    auto it = _floats.find(BlendTintId());
    if (it == _floats.end()) return main;
    // Values outside 0 to 1 are clamped. A tint of 0.25 turns red (1, 0, 0) into (1, 0.25, 0.25).
    const float t = std::clamp(it->second, 0.0f, 1.0f);
    return Color(glm::mix(Vector3(main), Vector3(1.0f), t), main.a);
}

MaterialPtr MaterialSettings::Make() const {
    // The constructor stores the colour as "_BaseColor", which MainColor looks up before "_Color".
    auto material = std::make_shared<Material>(name, color);
    material->blend = blend;
    material->unlit = unlit;
    material->shader = shader;
    return material;
}

} // namespace Host
