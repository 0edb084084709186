/*
 * Bakes two font faces into one coverage bitmap at a fixed size and turns UTF-8 text into
 * positioned glyph quads. Load reads the files and fills the atlas plus, per face, a sorted code
 * point list with a parallel glyph list; Find searches those lists by bisection. Measure and
 * Layout decode text with NextCodepoint, look up each glyph and scale its baked metrics to the
 * wanted size. Until Load has succeeded as a whole, Find yields null, so measuring gives zero and
 * layout gives no quads.
 */
#include "host/desktop/Font.h"

#include "host/log/Log.h"

#include <stb_rect_pack.h>
#include <stb_truetype.h>

#include <algorithm>
#include <fstream>
#include <iterator>

namespace Host::Desktop {
namespace {

// An unreadable file and an empty one both come back as an empty vector, which is what Load tests
// for.
std::vector<uint8_t> ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return {};
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Latin-1 and the punctuation, arrows and symbols the HUD uses.
const std::pair<uint32_t, uint32_t> Ranges[] = {
    {32, 126}, {160, 255}, {0x2013, 0x2026}, {0x20AC, 0x20AC}, {0x2190, 0x2193}, {0x2605, 0x2606}, {0xFFFD, 0xFFFD},
};

} // namespace

// Advances i past the bytes it used; i must be below text.size() on entry. The lead byte gives the
// number of continuation bytes, and each of those adds six bits. For E2 82 AC the lead gives 2,
// then 2 * 64 + 2 = 130, then 130 * 64 + 44 = 8364, which is U+20AC.
uint32_t NextCodepoint(const std::string& text, size_t& i) {
    const auto byte = [&](size_t k) { return static_cast<uint8_t>(text[k]); };
    const uint8_t b = byte(i++);
    if (b < 0x80) return b;
    int extra = (b & 0xE0) == 0xC0 ? 1 : (b & 0xF0) == 0xE0 ? 2 : (b & 0xF8) == 0xF0 ? 3 : -1;
    if (extra < 0) return 0xFFFD;
    // The mask keeps the payload bits of the lead byte: 0x1F, 0x0F or 0x07 for one, two or three
    // continuation bytes.
    uint32_t cp = b & (0x3F >> extra);
    for (int k = 0; k < extra; ++k) {
        // The byte that breaks the sequence is not consumed, so the next call starts on it and a
        // valid character after a cut-off one survives.
        if (i >= text.size() || (byte(i) & 0xC0) != 0x80) return 0xFFFD;
        cp = (cp << 6) | (byte(i++) & 0x3F);
    }
    return cp;
}

std::string Font::DefaultRegularPath() { return "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"; }
std::string Font::DefaultBoldPath() { return "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"; }

std::unique_ptr<Font> Font::Load(const std::string& regularPath, const std::string& boldPath) {
    auto font = std::make_unique<Font>();
    // Filled with zeros before anything can fail, so Atlas() has its full size for a texture
    // upload even when no font was loaded.
    font->_atlas.assign(size_t(AtlasSize) * AtlasSize, 0);
    std::vector<uint8_t> files[2] = {ReadFile(regularPath), ReadFile(boldPath)};
    if (files[0].empty()) {
        Log::Error("Font: cannot read " + regularPath + "; text will not be drawn");
        return font;
    }
    if (files[1].empty()) {
        Log::Warning("Font: cannot read " + boldPath + "; bold text uses the regular face");
        // The regular file is then packed a second time as face 1, so lookups need no special case
        // for a missing bold face.
        files[1] = files[0];
    }
    stbtt_pack_context pack;
    // Stride 0 means tightly packed rows, and one texel of padding keeps linear filtering from
    // picking up a neighbouring glyph.
    if (!stbtt_PackBegin(&pack, font->_atlas.data(), AtlasSize, AtlasSize, 0, 1, nullptr)) return font;
    bool ok = true;
    for (int f = 0; f < 2 && ok; ++f) {
        Face& face = font->_faces[f];
        stbtt_fontinfo info;
        if (!stbtt_InitFont(&info, files[f].data(), stbtt_GetFontOffsetForIndex(files[f].data(), 0))) {
            Log::Error("Font: not a TrueType font; text will not be drawn");
            ok = false;
            break;
        }
        int ascent, descent, lineGap;
        stbtt_GetFontVMetrics(&info, &ascent, &descent, &lineGap);
        // The same pixel height is given to the packer below, so the line metrics and the glyph
        // boxes share one scale.
        const float scale = stbtt_ScaleForPixelHeight(&info, BakedSize);
        face.ascent = ascent * scale;
        face.descent = descent * scale;
        face.lineGap = lineGap * scale;
        for (auto [first, last] : Ranges) {
            const int count = static_cast<int>(last - first + 1);
            std::vector<stbtt_packedchar> chars(count);
            // Returns zero when a glyph did not fit the atlas. The break leaves only the loop over
            // ranges; the cleared ok then ends the loop over faces.
            if (!stbtt_PackFontRange(&pack, files[f].data(), 0, BakedSize, static_cast<int>(first), count,
                                     chars.data())) {
                ok = false;
                break;
            }
            for (int k = 0; k < count; ++k) {
                const stbtt_packedchar& c = chars[k];
                // Find bisects this list, so the entries of Ranges must stay ascending and must
                // not overlap. Codepoints and glyphs grow together, so one index serves both.
                face.codepoints.push_back(first + k);
                face.glyphs.push_back({c.xoff, c.yoff, c.xoff2, c.yoff2, c.x0 / float(AtlasSize),
                                       c.y0 / float(AtlasSize), c.x1 / float(AtlasSize), c.y1 / float(AtlasSize),
                                       c.xadvance});
            }
        }
    }
    stbtt_PackEnd(&pack);
    if (!ok) {
        Log::Error("Font: the glyph atlas could not be built; text will not be drawn");
        return font;
    }
    font->_loaded = true;
    return font;
}

// A code point that was not baked falls back to U+FFFD in the same face. The test for U+FFFD
// itself ends the recursion when even that is absent, and the result is then null.
const Font::Glyph* Font::Find(uint32_t codepoint, bool bold) const {
    if (!_loaded) return nullptr;
    const Face& face = _faces[bold ? 1 : 0];
    auto it = std::lower_bound(face.codepoints.begin(), face.codepoints.end(), codepoint);
    if (it == face.codepoints.end() || *it != codepoint) {
        if (codepoint == 0xFFFD) return nullptr;
        return Find(0xFFFD, bold);
    }
    return &face.glyphs[it - face.codepoints.begin()];
}

// Adds up the advances at BakedSize and scales once at the end: advances totalling 30 at font size
// 24 give 30 * 24 / 48 = 15 pixels. Newlines do not start a new line here.
float Font::Measure(const std::string& text, float fontSize, bool bold) const {
    float width = 0.0f;
    for (size_t i = 0; i < text.size();) {
        const Glyph* g = Find(NextCodepoint(text, i), bold);
        if (g) width += g->advance;
    }
    return width * fontSize / BakedSize;
}

// Works in three steps: flatten the runs into one item per character, cut the items into lines,
// then place the lines inside the box. Flattening first lets a line or a word span several runs
// with different styles.
std::vector<GlyphQuad> Font::Layout(const UiTextDraw& text) const {
    std::vector<GlyphQuad> quads;
    if (!_loaded) return quads;
    struct Item {
        const Glyph* glyph;
        float scale;
        Color color;
        bool italic;
        bool space;
        bool newline;
    };
    std::vector<Item> items;
    for (const TextRunDraw& run : text.runs) {
        const float scale = text.fontSize * run.sizeScale / BakedSize;
        for (size_t i = 0; i < run.text.size();) {
            const uint32_t cp = NextCodepoint(run.text, i);
            // Dropping the carriage return makes CR LF count as one line break.
            if (cp == '\r') continue;
            items.push_back(
                {cp == '\n' ? nullptr : Find(cp, run.bold), scale, run.color, run.italic, cp == ' ', cp == '\n'});
        }
    }
    // Greedy lines: break at the last space that keeps the line inside the box.
    struct Line {
        size_t begin, end;
        float width, scale;
    };
    std::vector<Line> lines;
    const float boxWidth = text.max.x - text.min.x;
    size_t begin = 0;
    // The <= lets one more line start at the very end, so empty text gives one empty line and a
    // trailing newline adds an empty line to the block height.
    while (begin <= items.size()) {
        float width = 0.0f, widthAtBreak = 0.0f, scale = text.fontSize / BakedSize;
        size_t end = begin, breakAt = SIZE_MAX;
        for (; end < items.size() && !items[end].newline; ++end) {
            const float advance = items[end].glyph ? items[end].glyph->advance * items[end].scale : 0.0f;
            if (items[end].space) {
                breakAt = end;
                widthAtBreak = width;
            }
            // With advances of 10 and a box 35 wide, "aa bb" reaches 40 at its last letter, so the
            // line ends at the space with width 20 and the next starts at the first b. A word with
            // no space before it on its line is not split and runs past the box.
            if (text.wrap && width + advance > boxWidth && end > begin && !items[end].space && breakAt != SIZE_MAX) {
                end = breakAt;
                width = widthAtBreak;
                break;
            }
            width += advance;
            scale = std::max(scale, items[end].scale);
        }
        lines.push_back({begin, end, width, scale});
        if (end >= items.size()) break;
        begin = end + 1; // past the newline or the breaking space
    }
    float blockHeight = 0.0f;
    const Face& face = _faces[0];
    // Descent is negative below the baseline, so subtracting it adds to the height. The regular
    // face sets the spacing for bold text too, which keeps lines evenly spaced across styles.
    const float lineFactor = face.ascent - face.descent + face.lineGap;
    for (const Line& l : lines) blockHeight += lineFactor * l.scale;
    const auto align = [](TextAlign a, float lo, float hi, float size) {
        // Centring a size of 40 between 0 and 100 starts at 30. Content larger than the box sticks
        // out equally on both sides when centred.
        return a == TextAlign::Start ? lo : a == TextAlign::Center ? (lo + hi - size) * 0.5f : hi - size;
    };
    float y = align(text.vertical, text.min.y, text.max.y, blockHeight);
    for (const Line& l : lines) {
        const float baseline = y + face.ascent * l.scale;
        float x = align(text.horizontal, text.min.x, text.max.x, l.width);
        for (size_t k = l.begin; k < l.end; ++k) {
            const Item& item = items[k];
            if (!item.glyph) continue;
            const Glyph& g = *item.glyph;
            // Spaces get no quad but still move the pen by their advance below.
            if (!item.space) {
                GlyphQuad q{{x + g.x0 * item.scale, baseline + g.y0 * item.scale},
                            {x + g.x1 * item.scale, baseline + g.y1 * item.scale},
                            {g.u0, g.v0},
                            {g.u1, g.v1},
                            item.color,
                            item.italic ? 0.2f : 0.0f};
                quads.push_back(q);
            }
            x += g.advance * item.scale;
        }
        y += lineFactor * l.scale;
    }
    return quads;
}

} // namespace Host::Desktop
