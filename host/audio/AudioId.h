// Sound ids: the 32-bit FNV-1 hash of a sound project name, lower-cased
// (ASCII letters only; other bytes as they are). Usable at compile time:
//     constexpr uint32_t kClick = Host::AudioId("ui_button_click"); // 0x63366687
#pragma once

#include <cstdint>
#include <string_view>

namespace Host {

constexpr uint32_t AudioId(std::string_view name) {
    uint32_t hash = 2166136261u;
    for (char c : name) {
        auto byte = static_cast<unsigned char>(c);
        if (byte >= 'A' && byte <= 'Z') byte = static_cast<unsigned char>(byte - 'A' + 'a');
        hash *= 16777619u;
        hash ^= byte;
    }
    return hash;
}

} // namespace Host
