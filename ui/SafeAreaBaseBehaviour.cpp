/*
 * Finds the RectTransform that derived behaviours fit, and turns size-change messages into a
 * Refresh run by a routine one frame later.
 */
#include "ui/SafeAreaBaseBehaviour.h"

#include "host/scene/SceneObject.h"
#include "host/ui/Screen.h"

#include <stdexcept>

namespace Kestrine {

namespace {
Host::Routine RefreshNextFrame(SafeAreaBaseBehaviour& behaviour) {
    co_await Host::NextFrame{};
    behaviour.Refresh();
}
} // namespace

Host::Rect SafeAreaBaseBehaviour::GetSafeArea() { return Host::Screen::SafeArea(); }

Host::RectTransform& SafeAreaBaseBehaviour::RectTransform() {
    // Looked up on first use and then kept in the handle.
    if (!rectTransform) rectTransform = Object().GetHandle<Host::RectTransform>();
    Host::RectTransform* rect = rectTransform.Get();
    if (!rect) throw std::logic_error("safe-area behaviour on " + Object().Name() + " has no RectTransform");
    return *rect;
}

bool SafeAreaBaseBehaviour::OnMessage(std::string_view name, const std::any&) {
    if (name != "OnRectTransformDimensionsChange") return false;
    // The message counts as handled, but an inactive object schedules no refresh.
    if (!Object().ActiveInHierarchy()) return true;
    // Drops a refresh still waiting from an earlier change. It also stops any other routine a
    // derived class has started on this behaviour.
    StopAllRoutines();
    StartRoutine(RefreshNextFrame(*this));
    return true;
}

} // namespace Kestrine
