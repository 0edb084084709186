// UI graphic helpers.
#pragma once

#include "host/ui/Graphic.h"

namespace Kestrine {

struct GraphicUtils {
    // Replaces the alpha of the graphic's colour, keeping red, green and blue.
    static void SetAlpha(Host::Graphic& graphic, float alpha) { graphic.color.a = alpha; }
};

} // namespace Kestrine
