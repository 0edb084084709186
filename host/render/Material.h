// A material: the colour and named properties a renderer draws with. Shared
// materials are held by shared_ptr; a renderer's own instance is a copy made
// on first request, so changing it leaves the shared one alone.
#pragma once

#include "host/math/Math.h"
#include "host/scene/Fields.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

namespace Host {

enum class MaterialPropertyType { None, Float, Color, TextureOffset };
enum class BlendMode { Opaque, Transparent };

class Material {
public:
    Material() = default;
    explicit Material(std::string name, Color color = Color(1.0f)) : name(std::move(name)) {
        SetColor(BaseColorId(), color);
    }

    // Stable across runs: a hash of the name, so ids can be kept in statics.
    static int PropertyToID(std::string_view name);
    static int BaseColorId(); // "_BaseColor"
    static int ColorId();     // "_Color"
    static int MainTexId();   // "_MainTex"
    static int BlendTintId(); // "_BlendTint"

    MaterialPropertyType PropertyType(int id) const;
    bool HasProperty(int id) const { return PropertyType(id) != MaterialPropertyType::None; }

    void SetFloat(int id, float value) { _floats[id] = value; }
    float GetFloat(int id, float fallback = 0.0f) const;
    void SetColor(int id, Color value) { _colors[id] = value; }
    Color GetColor(int id, Color fallback = Color(1.0f)) const;
    void SetTextureOffset(int id, Vector2 value) { _offsets[id] = value; }
    Vector2 GetTextureOffset(int id) const;

    // The main colour: "_BaseColor", else "_Color", else white.
    Color MainColor() const;
    // The colour drawn: the main colour mixed towards white by "_BlendTint"
    // (0 none, 1 white), the alpha kept. The hit flash drives it.
    Color DrawnColor() const;
    void SetMainColor(Color value) { SetColor(BaseColorId(), value); }

    std::string name;
    // The renderer's shader that draws it by name ("Blur" for image
    // effects); empty: the standard lit or unlit one.
    std::string shader;
    BlendMode blend = BlendMode::Opaque;
    bool unlit = false; // ignores lights and fog-free ambient; for effects and markers

private:
    std::unordered_map<int, float> _floats;
    std::unordered_map<int, Color> _colors;
    std::unordered_map<int, Vector2> _offsets;
};

using MaterialPtr = std::shared_ptr<Material>;

// A material as content writes it: "name", "shader", "color", "blend"
// ("Opaque" or "Transparent"), "unlit". Make gives a new material of it.
struct MaterialSettings {
    std::string name;
    Color color{1.0f};
    BlendMode blend = BlendMode::Opaque;
    bool unlit = false;
    std::string shader;

    template <class V>
    void Fields(V& v) {
        v("name", name);
        v("shader", shader);
        v("color", color);
        v("blend", blend);
        v("unlit", unlit);
    }
    MaterialPtr Make() const;
};

} // namespace Host

template <>
struct Host::EnumNames<Host::BlendMode> {
    static constexpr Host::EnumName<Host::BlendMode> Values[] = {{Host::BlendMode::Opaque, "Opaque"},
                                                                 {Host::BlendMode::Transparent, "Transparent"}};
};
