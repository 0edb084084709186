#include "host/ui/Canvas.h"

#include "host/scene/SceneObject.h"
#include "host/ui/CanvasScaler.h"
#include "host/ui/RectTransform.h"
#include "host/ui/Screen.h"

#include <cmath>

namespace Host {

void Canvas::SetScaleFactor(float scale) { _scaleFactor = (std::isfinite(scale) && scale > 0.0f) ? scale : 1.0f; }

bool Canvas::IsRootCanvas() const {
    SceneObject* parent = Object().Parent();
    return !parent || !parent->GetBehaviourInParent<Canvas>(true);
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
    for (RectTransform* element : Object().GetBehavioursInChildren<RectTransform>()) {
        Vector2 size = element->CanvasRect().Size();
        bool changed = element->_hasLastSize && size != element->_lastSize;
        element->_lastSize = size;
        element->_hasLastSize = true;
        if (changed) element->Object().SendMessage("OnRectTransformDimensionsChange");
    }
}

} // namespace Host
