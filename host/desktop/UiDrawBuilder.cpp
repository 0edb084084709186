/*
 * Turns laid out UI items into draw records for the renderer, appended to list.ui in item order.
 * AppendUi mirrors y, since the items' rectangles have y up and the records have rows running
 * down, and makes each item a rectangle, a fan or styled text runs. FillShape works out partly
 * filled images while y still points up, so its directions mean what they say; its points are
 * mirrored afterwards. Items with nothing to show are skipped.
 */
#include "host/desktop/UiDrawBuilder.h"

#include "host/scene/SceneObject.h"
#include "host/ui/RichText.h"

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <cmath>

namespace Host::Desktop {
namespace {

constexpr float Pi = 3.14159265358979f;

// With y up, a positive angle turns counter-clockwise; the sweeps in FillShape rely on this.
Vector2 Rotate(Vector2 v, float radians) {
    const float c = std::cos(radians), s = std::sin(radians);
    return {v.x * c - v.y * s, v.x * s + v.y * c};
}

// Where a ray from a point inside (or on the edge of) the rect leaves it.
Vector2 Exit(const Rect& rect, Vector2 from, Vector2 direction) {
    // The nearest side crossed gives t. From the centre (50, 25) of a 100 by 50 rect along (50,
    // 25), both axes give 1 and the exit is the corner (100, 50). Components near zero are left
    // out, as that axis is never crossed and dividing by them would blow up.
    float t = 1e30f;
    for (int k = 0; k < 2; ++k) {
        if (direction[k] > 1e-6f)
            t = std::min(t, (rect.Max()[k] - from[k]) / direction[k]);
        else if (direction[k] < -1e-6f)
            t = std::min(t, (rect.Min()[k] - from[k]) / direction[k]);
    }
    // A start point rounded to just outside the rect can give a negative t; it then stays where it
    // is instead of moving backwards.
    return from + direction * std::max(t, 0.0f);
}

// The horizontal alignment comes first in the pair, the vertical second.
std::pair<TextAlign, TextAlign> Align(TextAlignment a) {
    // Screen rows run top-down in the renderer, so "Top" is the start.
    switch (a) {
    case TextAlignment::TopLeft:
        return {TextAlign::Start, TextAlign::Start};
    case TextAlignment::Top:
        return {TextAlign::Center, TextAlign::Start};
    case TextAlignment::TopRight:
        return {TextAlign::End, TextAlign::Start};
    case TextAlignment::Left:
        return {TextAlign::Start, TextAlign::Center};
    case TextAlignment::Center:
        return {TextAlign::Center, TextAlign::Center};
    case TextAlignment::Right:
        return {TextAlign::End, TextAlign::Center};
    case TextAlignment::BottomLeft:
        return {TextAlign::Start, TextAlign::End};
    case TextAlignment::Bottom:
        return {TextAlign::Center, TextAlign::End};
    case TextAlignment::BottomRight:
        return {TextAlign::End, TextAlign::End};
    }
    return {TextAlign::Center, TextAlign::Center};
}

// Keeps the first `limit` code points of the runs.
void Truncate(std::vector<TextRunDraw>& runs, int limit) {
    // The allowance is shared by the runs in turn: "abc" and "def" with limit 4 become "abc" and
    // "d". Later runs are emptied but stay in the list, and a negative limit counts as 0.
    int left = std::max(limit, 0);
    for (TextRunDraw& run : runs) {
        size_t i = 0;
        while (i < run.text.size() && left > 0) {
            const unsigned char c = static_cast<unsigned char>(run.text[i]);
            // The first byte of a UTF-8 sequence tells its length, so a character is never cut in
            // two. A sequence broken off at the end can carry i past the text, hence the min
            // below.
            i += c < 0x80 ? 1 : (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : 4;
            --left;
        }
        run.text.resize(std::min(i, run.text.size()));
    }
}

} // namespace

// The result is a triangle fan: the pivot first, then the outline in order. It is empty when the
// amount or the rect has no extent.
std::vector<Vector2> FillShape(const Rect& rect, FillMethod method, float amount, int origin, bool clockwise) {
    amount = std::clamp(amount, 0.0f, 1.0f);
    if (amount <= 0.0f || rect.width <= 0.0f || rect.height <= 0.0f) return {};
    const Vector2 lo = rect.Min(), hi = rect.Max();
    if (method == FillMethod::Horizontal || method == FillMethod::Vertical) {
        const int axis = method == FillMethod::Horizontal ? 0 : 1;
        Vector2 a = lo, b = hi;
        const float length = (hi[axis] - lo[axis]) * amount;
        if (origin == 0)
            b[axis] = lo[axis] + length; // from the left / bottom
        else
            a[axis] = hi[axis] - length;
        // A 100 by 20 rect at the origin, filled to 0.25 from the left, gives the pivot (12.5, 10)
        // and corners from (0, 0) to (25, 20). The first corner is repeated to close the fan.
        return {(a + b) * 0.5f, {a.x, a.y}, {b.x, a.y}, {b.x, b.y}, {a.x, b.y}, {a.x, a.y}};
    }
    Vector2 centre, start;
    float range;
    const Vector2 mid = rect.Center();
    // Wraps any origin into 0 to 3, negative ones too: -1 becomes 3 and 5 becomes 1.
    const int o = ((origin % 4) + 4) % 4;
    if (method == FillMethod::Radial360) {
        static const Vector2 starts[] = {{0, -1}, {1, 0}, {0, 1}, {-1, 0}}; // bottom, right, top, left
        centre = mid;
        start = starts[o];
        range = 2.0f * Pi;
    } else if (method == FillMethod::Radial180) {
        static const Vector2 inward[] = {{0, 1}, {1, 0}, {0, -1}, {-1, 0}}; // from bottom, left, top, right
        const Vector2 n = inward[o];
        // The pivot is the middle of the edge that n points away from. For origin 0 that is the
        // bottom edge; a clockwise fill starts towards the left and passes over the top to the
        // right.
        centre = mid - Vector2(n.x * rect.width, n.y * rect.height) * 0.5f;
        start = Rotate(n, clockwise ? Pi * 0.5f : -Pi * 0.5f);
        range = Pi;
    } else {
        static const Vector2 corners[] = {
            {0, 0}, {0, 1}, {1, 1}, {1, 0}}; // bottom-left, top-left, top-right, bottom-right
        const Vector2 c = corners[o];
        centre = lo + Vector2(c.x * rect.width, c.y * rect.height);
        const Vector2 inward = glm::normalize(Vector2(c.x > 0 ? -1.0f : 1.0f, c.y > 0 ? -1.0f : 1.0f));
        // Turning the diagonal by 45 degrees puts the start along one of the two edges meeting at
        // the corner. From the bottom left, clockwise begins straight up and ends along the
        // bottom.
        start = Rotate(inward, clockwise ? Pi * 0.25f : -Pi * 0.25f);
        range = Pi * 0.5f;
    }
    // Sweep in the rect's own proportions so corners land on corners.
    const Vector2 half = rect.Size() * 0.5f;
    const float sweep = range * amount * (clockwise ? -1.0f : 1.0f);
    // Steps of at most 2 degrees: a 45 degree sweep takes 23. The loop includes both ends, so
    // there is one more outline point than steps.
    const int steps = std::max(2, static_cast<int>(std::ceil(std::abs(sweep) / (Pi / 90.0f))));
    std::vector<Vector2> fan{centre};
    for (int i = 0; i <= steps; ++i) {
        const Vector2 d = Rotate(start, sweep * static_cast<float>(i) / static_cast<float>(steps));
        fan.push_back(Exit(rect, centre, Vector2(d.x * half.x, d.y * half.y)));
    }
    return fan;
}

void AppendUi(const std::vector<UIDrawItem>& items, int screenWidth, int screenHeight, DrawList& list) {
    const float height = static_cast<float>(screenHeight);
    (void)screenWidth;
    for (const UIDrawItem& item : items) {
        UiDraw draw;
        // Element boxes in top-down rows: screen pixels, or the world canvas's units mirrored in y.
        Matrix4x4 transform(1.0f);
        // On a screen 1080 high, a rect with y 100 and height 50 gets its top at 930 and its
        // bottom at 980.
        auto flip = [&](Vector2 p) { return item.worldSpace ? Vector2(p.x, -p.y) : Vector2(p.x, height - p.y); };
        if (item.worldSpace) {
            SceneObject* canvas = item.canvas.Get();
            if (!canvas) continue;
            // The scale by -1 undoes the mirroring of flip before the canvas's own matrix applies,
            // so world text and images stay upright.
            transform =
                canvas->GetTransform().LocalToWorldMatrix() * glm::scale(Matrix4x4(1.0f), Vector3(1.0f, -1.0f, 1.0f));
            draw.worldSpace = true;
        }
        draw.transform = transform;
        const Rect& r = item.screenRect;
        const Vector2 topLeft = flip({r.x, r.y + r.height}), bottomRight = flip({r.x + r.width, r.y});
        if (item.kind == UIDrawItem::Kind::Image) {
            if (item.color.a <= 0.0f) continue;
            draw.rect = {topLeft, bottomRight, item.color};
            // A complete fill stays a plain rectangle, and a fill of zero yields an empty fan and
            // no draw.
            if (item.imageType == ImageType::Filled && item.fillAmount < 1.0f) {
                std::vector<Vector2> fan =
                    FillShape(r, item.fillMethod, item.fillAmount, item.fillOrigin, item.fillClockwise);
                if (fan.empty()) continue;
                for (Vector2& p : fan) p = flip(p);
                draw.kind = UiDraw::Kind::Fan;
                draw.fan = std::move(fan);
            }
        } else {
            draw.kind = UiDraw::Kind::Text;
            UiTextDraw& text = draw.text;
            text.min = topLeft;
            text.max = bottomRight;
            text.fontSize = item.fontSize;
            std::tie(text.horizontal, text.vertical) = Align(item.alignment);
            for (const TextRun& run : item.runs) {
                TextRunDraw styled;
                styled.text = run.text;
                Color c = run.color.value_or(item.color);
                // A run without its own colour already has the label's alpha, so multiplying there
                // would fade it twice. A run alpha of 0.8 under a label alpha of 0.5 gives 0.4.
                if (run.color) c.a *= item.color.a; // the label's fade still applies
                styled.color = c;
                styled.bold = run.bold;
                styled.italic = run.italic;
                // A run's size is absolute and becomes a ratio: 36 in a label of 24 gives 1.5. A
                // label size of zero falls back to 1 rather than dividing by it.
                styled.sizeScale = run.size && item.fontSize > 0.0f ? *run.size / item.fontSize : 1.0f;
                text.runs.push_back(std::move(styled));
            }
            if (item.maxVisibleCharacters < Text::kAllCharacters) Truncate(text.runs, item.maxVisibleCharacters);
        }
        list.ui.push_back(std::move(draw));
    }
}

} // namespace Host::Desktop
