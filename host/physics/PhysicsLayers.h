// The 32 named physics layers and which pairs of them collide.
//
// The names and the matrix come from content ("Physics/Layers.json"):
//   { "layers": { "8": "Destructibles", "9": "Traffic" },
//     "ignore": [ ["Debris", "Debris"], ["Traffic", "Ragdoll"] ] }
// Every pair collides unless listed under "ignore". The built-in names (0
// "Default", 1 "Effects", 2 "NoRays", 4 "Liquid", 5 "UI") stay unless the
// file renames them.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace Host {

class PhysicsLayers {
public:
    static constexpr int kCount = 32;
    static constexpr uint32_t kAllLayers = 0xFFFFFFFFu;
    static constexpr int kDefault = 0;
    static constexpr int kNoRays = 2;
    // What a ray or a sphere cast sees when no mask is given: all but "NoRays".
    static constexpr uint32_t kDefaultRaycastLayers = ~(1u << kNoRays);

    PhysicsLayers();

    // -1 for an unknown or empty name.
    int NameToLayer(std::string_view name) const;
    // "" for an unnamed or out-of-range layer.
    const std::string& LayerToName(int layer) const;
    bool SetName(int layer, std::string name);
    // Mask of the named layers; unknown names add nothing.
    uint32_t GetMask(std::initializer_list<std::string_view> names) const;

    bool Collides(int a, int b) const;
    void SetCollides(int a, int b, bool collides);
    // The layers that layer `layer` collides with, as a mask.
    uint32_t CollisionMask(int layer) const;

    // Reads the content file's text. Bad entries are skipped with a warning;
    // text that is not JSON leaves the table as it was and returns false.
    bool LoadJson(std::string_view text, std::string_view sourceName);

    static bool IsValid(int layer) { return layer >= 0 && layer < kCount; }

private:
    std::array<std::string, kCount> _names;
    std::array<uint32_t, kCount> _masks;
};

} // namespace Host
