// Hard edges in a part of a read-back picture: neighbouring pixels (right
// and below) whose red, green and blue differ by more than `step` in sum.
// A blurred picture has few; a drawn voxel city has many.
#pragma once

#include "host/desktop/Image.h"

#include <algorithm>
#include <cstddef>
#include <cstdlib>

namespace Kestrine::Testing {

struct PixelBox {
    int x0, y0, x1, y1; // top-left first, the far edges left out
};

inline int HardEdges(const Host::Desktop::Image& image, PixelBox box, int step = 90) {
    const auto at = [&](int x, int y) { return &image.pixels[(size_t(y) * image.width + x) * 4]; };
    const auto differ = [&](const uint8_t* a, const uint8_t* b) {
        return std::abs(a[0] - b[0]) + std::abs(a[1] - b[1]) + std::abs(a[2] - b[2]) > step;
    };
    int edges = 0;
    const int x1 = std::min(box.x1, image.width) - 1, y1 = std::min(box.y1, image.height) - 1;
    for (int y = std::max(box.y0, 0); y < y1; ++y)
        for (int x = std::max(box.x0, 0); x < x1; ++x) {
            if (differ(at(x, y), at(x + 1, y))) ++edges;
            if (differ(at(x, y), at(x, y + 1))) ++edges;
        }
    return edges;
}

} // namespace Kestrine::Testing
