/*
 * Sets the anchors once from the safe area divided by the screen size, and does not follow later
 * changes as SafeAreaFitter does.
 */
#include "ui/UISafeArea.h"

#include "host/log/Log.h"
#include "host/scene/SceneObject.h"
#include "host/ui/RectTransform.h"
#include "host/ui/Screen.h"

namespace Kestrine {

void UISafeArea::Awake() {
    Host::RectTransform* rect = Object().GetBehaviour<Host::RectTransform>();
    // Logged and skipped, where SafeAreaBaseBehaviour would throw.
    if (!rect) {
        Host::Log::Warning("UISafeArea on " + Object().Name() + " has no RectTransform");
        return;
    }
    Host::Rect safe = Host::Screen::SafeArea();
    float width = float(Host::Screen::Width());
    float height = float(Host::Screen::Height());
    // On a 1000 by 2000 screen, a safe area starting at (0, 100) gives (0, 0.05).
    rect->anchorMin = Host::Vector2(safe.x / width, safe.y / height);
    rect->anchorMax = Host::Vector2((safe.x + safe.width) / width, (safe.y + safe.height) / height);
}

} // namespace Kestrine
