// The screen the game draws to: its size in pixels and its safe area (the
// part free of notches and gesture bars), lower-left origin. The desktop
// backend sets the size from the window and the safe area from a setting;
// headless runs and tests set both directly. Without a safe area set, it is
// the whole screen.
#pragma once

#include "host/ui/Rect.h"

namespace Host {

class Screen {
public:
    static constexpr int kDefaultWidth = 1920;
    static constexpr int kDefaultHeight = 1080;

    static int Width();
    static int Height();
    // Sizes below 1 pixel become 1.
    static void SetSize(int width, int height);

    // Clamped to the screen at every read.
    static Rect SafeArea();
    static void SetSafeArea(Rect safeArea);
    // Back to the whole screen.
    static void ClearSafeArea();

    // Default size, no safe area (tests).
    static void Reset();
};

} // namespace Host
