// Counts the pixels of a read-back picture whose red, green and blue pass a
// test: picture tests ask "enough of this colour?" rather than exact pixels.
#pragma once

#include "host/desktop/Image.h"

#include <cstddef>
#include <functional>

namespace Kestrine::Testing {

inline int CountPixels(const Host::Desktop::Image& image, const std::function<bool(int, int, int)>& test) {
    int n = 0;
    for (size_t i = 0; i + 3 < image.pixels.size(); i += 4)
        if (test(image.pixels[i], image.pixels[i + 1], image.pixels[i + 2])) ++n;
    return n;
}

} // namespace Kestrine::Testing
