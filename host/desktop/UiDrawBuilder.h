// Turns the UI toolkit's draw items into the renderer's UI draws: screen
// rects flipped to top-left pixels, world-space canvases placed by their
// canvas object, filled images cut to their fill (radial fills as fans),
// rich-text runs styled, the typewriter limit applied. Sprites draw as
// their colour: the game's UI has no textures yet.
#pragma once

#include "host/render/DrawList.h"
#include "host/ui/UIDrawList.h"

#include <vector>

namespace Host::Desktop {

void AppendUi(const std::vector<UIDrawItem>& items, int screenWidth, int screenHeight, DrawList& list);

// The fill of an image's rect (y up), as a fan: centre first, then the rim.
// Empty for nothing to draw; horizontal and vertical fills give a rectangle's corners.
std::vector<Vector2> FillShape(const Rect& rect, FillMethod method, float amount, int origin, bool clockwise);

} // namespace Host::Desktop
