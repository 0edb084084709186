// What the renderer draws of the UI, as plain values, back to front.
//
// Order: root canvases by sorting order (ties: scene order), each canvas's
// graphics depth-first in child order, so children draw over their parents;
// a nested canvas with overrideSorting draws in its own order among the
// root canvases. Only graphics that are enabled, active in the hierarchy and
// under a canvas appear; world-space canvases are listed with their canvas
// object so the renderer can place them with its transform.
//
// Coordinates: screenRect in screen pixels, origin at the lower-left corner,
// y up (flip for a top-left renderer). color already carries the alpha of
// the canvas groups above. Text positions runs inside screenRect by
// alignment; fontSize is in pixels (canvas font size times the scale).
#pragma once

#include "host/scene/ObjectHandle.h"
#include "host/ui/Image.h"
#include "host/ui/Rect.h"
#include "host/ui/Text.h"

#include <string>
#include <vector>

namespace Host {

class Scene;
class Graphic;

struct UIDrawItem {
    enum class Kind { Image, Text };
    Kind kind = Kind::Image;
    ObjectHandle object;
    ObjectHandle canvas;     // the root canvas's object
    bool worldSpace = false; // screenRect is then in the canvas's own units
    int sortingOrder = 0;
    Rect screenRect;
    Color color{1.0f};
    // Images.
    std::string sprite;
    ImageType imageType = ImageType::Simple;
    FillMethod fillMethod = FillMethod::Radial360;
    float fillAmount = 1.0f;
    int fillOrigin = 0;
    bool fillClockwise = true;
    bool preserveAspect = false;
    // Texts.
    std::vector<TextRun> runs;
    float fontSize = 0.0f;
    TextAlignment alignment = TextAlignment::Center;
    int maxVisibleCharacters = Text::kAllCharacters;
};

class UIDrawList {
public:
    // Graphics in draw order (back to front), as described above.
    static std::vector<Graphic*> Graphics(const Scene& scene);
    static std::vector<UIDrawItem> Collect(const Scene& scene);
};

} // namespace Host
