/*
 * Reads and writes RGBA pictures as PNG through stb and counts pixels near a colour, with file
 * failures logged and returned.
 */
#include "host/desktop/Image.h"

#include "host/log/Log.h"

#include <stb_image.h>
#include <stb_image_write.h>

#include <cmath>
#include <cstdlib>

namespace Host::Desktop {

// The colour's channels are clamped and rounded to bytes, so 0.5 becomes 128, and alpha plays no
// part in the match.
int Image::CountNear(Color color, int tolerance) const {
    int target[3];
    for (int c = 0; c < 3; ++c) target[c] = static_cast<int>(std::lround(glm::clamp(color[c], 0.0f, 1.0f) * 255.0f));
    int count = 0;
    for (size_t i = 0; i + 3 < pixels.size(); i += 4) {
        if (std::abs(pixels[i] - target[0]) <= tolerance && std::abs(pixels[i + 1] - target[1]) <= tolerance &&
            std::abs(pixels[i + 2] - target[2]) <= tolerance)
            ++count;
    }
    return count;
}

bool WritePng(const std::string& path, const Image& image) {
    // The writer gets only a pointer and sizes, so a pixel buffer that is too short would be read
    // past its end.
    if (image.width <= 0 || image.height <= 0 || image.pixels.size() != size_t(image.width) * image.height * 4) {
        Log::Error("Screenshot: nothing to write to " + path);
        return false;
    }
    if (!stbi_write_png(path.c_str(), image.width, image.height, 4, image.pixels.data(), image.width * 4)) {
        Log::Error("Screenshot: could not write " + path);
        return false;
    }
    return true;
}

Image ReadPng(const std::string& path) {
    Image image;
    int channels = 0;
    // Asking for 4 channels makes stb expand grey or RGB files to RGBA, which the size computed
    // below counts on.
    unsigned char* data = stbi_load(path.c_str(), &image.width, &image.height, &channels, 4);
    if (!data) {
        Log::Error("Image: could not read " + path);
        return {};
    }
    image.pixels.assign(data, data + size_t(image.width) * image.height * 4);
    stbi_image_free(data);
    return image;
}

} // namespace Host::Desktop
