// An RGBA8 picture, top row first, and its PNG file form.
#pragma once

#include "host/math/Math.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Host::Desktop {

struct Image {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels; // width * height * 4

    // Counts pixels within `tolerance` (0..255 per channel) of the colour.
    int CountNear(Color color, int tolerance) const;
};

// False, with the reason logged, when the file cannot be written.
bool WritePng(const std::string& path, const Image& image);
// Empty image (width 0), with the reason logged, when the file is not a PNG we can read.
[[nodiscard]] Image ReadPng(const std::string& path);

} // namespace Host::Desktop
