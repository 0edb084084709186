/*
 * Keeps one program-wide size and an optional safe area, which all the methods share. The area is
 * stored as given and fitted to the size only when read, so either may be set first.
 */
#include "host/ui/Screen.h"

#include <algorithm>
#include <optional>

namespace Host {

namespace {
int g_width = Screen::kDefaultWidth;
int g_height = Screen::kDefaultHeight;
std::optional<Rect> g_safeArea;
} // namespace

int Screen::Width() { return g_width; }
int Screen::Height() { return g_height; }

void Screen::SetSize(int width, int height) {
    g_width = std::max(width, 1);
    g_height = std::max(height, 1);
}

Rect Screen::SafeArea() {
    Rect full{0.0f, 0.0f, float(g_width), float(g_height)};
    if (!g_safeArea) return full;
    Vector2 min = glm::clamp(g_safeArea->Min(), full.Min(), full.Max());
    // The lower bound is the clamped min, so an inverted area turns empty, never negative.
    Vector2 max = glm::clamp(g_safeArea->Max(), min, full.Max());
    return Rect::MinMax(min, max);
}

void Screen::SetSafeArea(Rect safeArea) { g_safeArea = safeArea; }
void Screen::ClearSafeArea() { g_safeArea.reset(); }

void Screen::Reset() {
    g_width = kDefaultWidth;
    g_height = kDefaultHeight;
    g_safeArea.reset();
}

} // namespace Host
