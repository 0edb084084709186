// Colours and grid of the UV tool's editor view (a config asset).
#pragma once

#include "host/math/Math.h"

namespace Kestrine {

// Holds three sets of default, hovered and selected colours, which start from the same three
// constants, together with the grid and texture options. Fields hands each setting to the visitor
// by reference under its member name, so a visitor can read or replace the values. A setting added
// to the struct must be added there too, or visitors will not see it.
struct UVEditorSettings {
    static constexpr Host::Color kDefault{1, 1, 1, 1};
    static constexpr Host::Color kHovered{1, 0.92156863f, 0.015686275f, 1};
    static constexpr Host::Color kSelected{0, 1, 0, 1};

    Host::Color defaultVColor = kDefault, hoveredVColor = kHovered, selectedVColor = kSelected;
    Host::Color defaultTColor = kDefault, hoveredTColor = kHovered, selectedTColor = kSelected;
    Host::Color defaultEColor = kDefault, hoveredEColor = kHovered, selectedEColor = kSelected;
    float gridSize = 0.1f;
    int textureSize = 1024;
    bool showGrid = true;
    bool snapToGrid = true;

    template <class V>
    void Fields(V& v) {
        v("defaultVColor", defaultVColor);
        v("hoveredVColor", hoveredVColor);
        v("selectedVColor", selectedVColor);
        v("defaultTColor", defaultTColor);
        v("hoveredTColor", hoveredTColor);
        v("selectedTColor", selectedTColor);
        v("defaultEColor", defaultEColor);
        v("hoveredEColor", hoveredEColor);
        v("selectedEColor", selectedEColor);
        v("gridSize", gridSize);
        v("textureSize", textureSize);
        v("showGrid", showGrid);
        v("snapToGrid", snapToGrid);
    }
};

} // namespace Kestrine
