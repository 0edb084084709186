// Pointer input of the UI. A pointer hits the topmost graphic (last in draw
// order) that is a raycast target, contains the point, lies under an enabled
// GraphicRaycaster and whose canvas groups let raycasts through. Down and up
// go to the nearest handler at or above that graphic; a click follows an up
// over the same click handler that got the down.
//
// The desktop feeds mouse and touch events here; headless tests do too.
#pragma once

#include "host/math/Math.h"
#include "host/scene/ObjectHandle.h"
#include "host/ui/PointerEvents.h"

#include <unordered_map>

namespace Host {

class Scene;
class Graphic;
class Behaviour;

class UIInput {
public:
    explicit UIInput(Scene& scene) : _scene(scene) {}

    Graphic* Raycast(Vector2 screenPoint) const;
    bool IsPointerOverUI(Vector2 screenPoint) const { return Raycast(screenPoint) != nullptr; }

    void PointerDown(Vector2 screenPoint, int pointerId = 0);
    void PointerUp(Vector2 screenPoint, int pointerId = 0);
    void Click(Vector2 screenPoint, int pointerId = 0) {
        PointerDown(screenPoint, pointerId);
        PointerUp(screenPoint, pointerId);
    }

private:
    Scene& _scene;
    struct Press {
        ComponentHandle<Behaviour> click; // the click handler under the down, if any
        ComponentHandle<Behaviour> up;
    };
    std::unordered_map<int, Press> _presses;
};

} // namespace Host
