// Text for the UI: DejaVu Sans (regular and bold) baked once into one
// coverage atlas, and the layout of styled runs into glyph quads.
#pragma once

#include "host/render/DrawList.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Host::Desktop {

struct GlyphQuad {
    Vector2 min, max;     // element pixels, y down
    Vector2 uvMin, uvMax; // in the atlas
    Color color;
    float slant = 0.0f; // x shift per pixel above the bottom, for italics
};

class Font {
public:
    static constexpr int AtlasSize = 1024;
    static constexpr float BakedSize = 48.0f;

    // Falls back to no text (logged) when the font files are missing.
    [[nodiscard]] static std::unique_ptr<Font> Load(const std::string& regularPath, const std::string& boldPath);
    static std::string DefaultRegularPath();
    static std::string DefaultBoldPath();

    bool HasGlyphs() const { return _loaded; }
    const std::vector<uint8_t>& Atlas() const { return _atlas; }

    // Width in pixels of a single line of text at this size.
    float Measure(const std::string& text, float fontSize, bool bold) const;
    // The glyphs of a text box, laid out with wrapping and alignment.
    std::vector<GlyphQuad> Layout(const UiTextDraw& text) const;

    struct Glyph {
        float x0, y0, x1, y1; // quad at BakedSize, relative to the pen on the baseline
        float u0, v0, u1, v1;
        float advance;
    };
    const Glyph* Find(uint32_t codepoint, bool bold) const;

private:
    struct Face {
        std::vector<uint32_t> codepoints; // sorted
        std::vector<Glyph> glyphs;
        float ascent = 0, descent = 0, lineGap = 0; // at BakedSize
    };
    bool _loaded = false;
    Face _faces[2];
    std::vector<uint8_t> _atlas;
};

// Next code point of UTF-8 text; malformed bytes read as U+FFFD.
uint32_t NextCodepoint(const std::string& text, size_t& index);

} // namespace Host::Desktop
