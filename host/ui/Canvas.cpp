/*
 * Runs the layout pass of a root canvas: it refreshes the scale, gathers the rect transforms whose
 * outermost canvas is this one, computes their rects and messages those whose size changed. Each
 * rect is stored on its element with the pass number, which lets a child tell whether its parent's
 * rect is still current. Whether a canvas is a root is cached against the scene's structure
 * version.
 */
#include "host/ui/Canvas.h"

#include "host/scene/Scene.h"
#include "host/scene/SceneObject.h"
#include "host/ui/CanvasScaler.h"
#include "host/ui/RectTransform.h"
#include "host/ui/Screen.h"

#include <cmath>

namespace Host {

// Zero, negative, infinite and NaN scales become 1, because the screen size is later divided by
// this value.
void Canvas::SetScaleFactor(float scale) { _scaleFactor = (std::isfinite(scale) && scale > 0.0f) ? scale : 1.0f; }

bool Canvas::IsRootCanvas() const {
    const uint64_t version = GetScene().StructureVersion();
    if (_rootVersion != version) {
        SceneObject* parent = Object().Parent();
        _isRoot = !parent || !parent->GetBehaviourInParent<Canvas>(true);
        _rootVersion = version;
    }
    return _isRoot;
}

Canvas* Canvas::RootCanvas() {
    Canvas* root = this;
    for (SceneObject* object = Object().Parent(); object; object = object->Parent())
        if (Canvas* canvas = object->GetBehaviour<Canvas>()) root = canvas;
    return root;
}

int Canvas::EffectiveSortingOrder() const {
    if (overrideSorting || IsRootCanvas()) return sortingOrder;
    return const_cast<Canvas*>(this)->RootCanvas()->sortingOrder;
}

void Canvas::UpdateLayout() {
    if (CanvasScaler* scaler = Object().GetBehaviour<CanvasScaler>(); scaler && scaler->Enabled())
        SetScaleFactor(scaler->ComputeScale(Screen::Width(), Screen::Height()));
    // Messages below may enable or disable elements: visit a copy of the list.
    _elements.clear();
    for (RectTransform* element : GetScene().Tracked<RectTransform>())
        if (element->RootCanvas() == this) _elements.push_back(element);
    ++_passNumber;
    for (RectTransform* element : _elements) {
        const Rect rect = element->LayoutRect(*this, _passNumber);
        element->_passRect = rect;
        element->_passCanvas = this;
        element->_passNumber = _passNumber;
        const Vector2 size = rect.Size();
        // The first pass only records a size; a message needs an earlier size to differ from.
        const bool changed = element->_hasLastSize && size != element->_lastSize;
        element->_lastSize = size;
        element->_hasLastSize = true;
        if (changed) {
            element->Object().SendMessage("OnRectTransformDimensionsChange");
            ++_passNumber; // a handler may have moved things: later elements measure afresh
        }
    }
}

} // namespace Host
