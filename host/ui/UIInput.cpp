/*
 * Turns pointer downs and ups into handler calls, keeping one press per pointer id in between.
 * PointerDown raycasts, calls the down handler and remembers who is to get the up and the click;
 * PointerUp takes that press out and delivers both. Presses hold handles, which are resolved again
 * at the up.
 */
#include "host/ui/UIInput.h"

#include "host/scene/Scene.h"
#include "host/ui/CanvasGroup.h"
#include "host/ui/Graphic.h"
#include "host/ui/GraphicRaycaster.h"
#include "host/ui/UIDrawList.h"

namespace Host {

namespace {

// Climbs from the object to its root and returns the first active, enabled behaviour that
// implements Handler, so a press on a caption can reach the button above it.
template <class Handler>
Behaviour* FindHandler(SceneObject* object) {
    for (; object; object = object->Parent())
        for (const auto& behaviour : object->Behaviours())
            if (behaviour->IsActiveAndEnabled() && dynamic_cast<Handler*>(behaviour.get())) return behaviour.get();
    return nullptr;
}

} // namespace

Graphic* UIInput::Raycast(Vector2 screenPoint) const {
    std::vector<Graphic*> graphics = UIDrawList::Graphics(_scene);
    // The list runs back to front, so it is read backwards to meet the topmost graphic first. One
    // that refuses hits or misses the point lets the pointer through to those behind.
    for (auto it = graphics.rbegin(); it != graphics.rend(); ++it) {
        Graphic* graphic = *it;
        if (!graphic->raycastTarget) continue;
        const SceneObject& object = graphic->Object();
        if (!GraphicRaycaster::AllowsHits(object) || !CanvasGroup::AllowsRaycasts(object)) continue;
        if (graphic->HitTest(screenPoint)) return graphic;
    }
    return nullptr;
}

void UIInput::PointerDown(Vector2 screenPoint, int pointerId) {
    PointerEventData data{screenPoint, pointerId};
    Press press;
    if (Graphic* hit = Raycast(screenPoint)) {
        SceneObject* object = &hit->Object();
        if (Behaviour* down = FindHandler<IPointerDownHandler>(object)) {
            // The taker of the down also owns the up; if it has no up handler, no other element
            // gets one.
            press.up = down->Handle();
            dynamic_cast<IPointerDownHandler*>(down)->OnPointerDown(data);
        }
        if (Behaviour* click = FindHandler<IPointerClickHandler>(object)) press.click = click->Handle();
        if (!press.up) {
            if (Behaviour* up = FindHandler<IPointerUpHandler>(object)) press.up = up->Handle();
        }
    }
    // Stored even when nothing was hit, which replaces an older press of the same pointer.
    _presses[pointerId] = press;
}

void UIInput::PointerUp(Vector2 screenPoint, int pointerId) {
    PointerEventData data{screenPoint, pointerId};
    auto it = _presses.find(pointerId);
    if (it == _presses.end()) return;
    Press press = it->second;
    // Removed before any handler runs, so a press begun inside a handler is not erased with this
    // one.
    _presses.erase(it);
    // The up goes to the element that got the down, wherever the pointer is now.
    if (Behaviour* up = press.up.Get())
        if (auto* handler = dynamic_cast<IPointerUpHandler*>(up)) handler->OnPointerUp(data);
    Behaviour* pressed = press.click.Get();
    if (!pressed) return;
    Graphic* hit = Raycast(screenPoint);
    // Compares the handlers, not the graphics: pressing a button's image and releasing over its
    // caption still clicks.
    if (hit && FindHandler<IPointerClickHandler>(&hit->Object()) == pressed)
        dynamic_cast<IPointerClickHandler*>(pressed)->OnPointerClick(data);
}

} // namespace Host
