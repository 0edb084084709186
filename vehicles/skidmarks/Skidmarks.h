// The skid marks of every car: one shared object at the origin keeps the
// newest MAX_MARKS sections of all wheels in a ring and draws them as one
// strip mesh, rewritten in the frame a section is added. A section joins
// the previous one of its wheel's strip as a quad; a new section overwrites
// the oldest, whose quad goes with it. The marks' darkness is the vertex
// colours' alpha, drawn blended with `skidmarksMaterial`.
#pragma once

#include "host/math/Math.h"
#include "host/mesh/Mesh.h"
#include "host/render/Material.h"
#include "host/scene/Behaviour.h"

#include <array>
#include <cstdint>
#include <memory>

namespace Kestrine {

struct Rgba8 {
    uint8_t r = 0, g = 0, b = 0, a = 0;
};

class Skidmarks : public Host::Behaviour {
public:
    static constexpr int MAX_MARKS = 24;
    static constexpr float MARK_WIDTH = 0.3f;        // m
    static constexpr float GROUND_OFFSET = 0.02f;    // m above the ground, along the normal
    static constexpr float MIN_SQR_DISTANCE = 1.0f;  // from the strip's last section, for a new one
    static constexpr float MAX_SQR_DISTANCE = 10.0f; // beyond it the strip breaks

    struct MarkSection {
        Host::Vector3 Pos{0.0f};
        Host::Vector3 Normal{0.0f};
        Host::Vector4 Tangent{0.0f};
        Host::Vector3 Posl{0.0f};
        Host::Vector3 Posr{0.0f};
        Rgba8 Colour;
        int LastIndex = 0; // the section this one continues; -1 starts a strip
    };

    Host::MaterialSettings skidmarksMaterial{"Skidmarks", Host::Color(0.05f, 0.05f, 0.05f, 1.0f),
                                             Host::BlendMode::Transparent, false, ""};

    template <class V>
    void Fields(V& v) {
        v("skidmarksMaterial", skidmarksMaterial);
    }

    // Opacity above 1 counts as 1; a negative one adds nothing (-1).
    int AddSkidMark(const Host::Vector3& pos, const Host::Vector3& normal, float opacity, int lastIndex);
    // The section's index; -1 for a clear colour; lastIndex again when the
    // wheel has not moved a metre from its strip's last section.
    int AddSkidMark(const Host::Vector3& pos, const Host::Vector3& normal, Rgba8 colour, int lastIndex);

    const MarkSection& Section(int index) const { return _skidmarks[static_cast<size_t>(index)]; }
    int MarkIndex() const { return markIndex; }
    std::shared_ptr<const Host::Mesh> MarksMesh() const { return _mesh; }
    const std::array<Host::Vector4, MAX_MARKS * 4>& Tangents() const { return _tangents; }
    const std::array<Host::Vector2, MAX_MARKS * 4>& Uvs() const { return _uvs; }

    void Awake() override;
    void Start() override;
    void LateUpdate() override;

private:
    void Create();
    void UpdateSkidmarksMesh();

    int markIndex = 0;
    std::array<MarkSection, MAX_MARKS> _skidmarks{};
    std::shared_ptr<Host::Mesh> _mesh;
    std::array<Host::Vector4, MAX_MARKS * 4> _tangents{};
    std::array<Host::Vector2, MAX_MARKS * 4> _uvs{};
    bool meshUpdated = false;
    bool haveSetBounds = false;
    bool _created = false;
    static constexpr Rgba8 black{0, 0, 0, 255};
};

} // namespace Kestrine
