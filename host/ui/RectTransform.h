// The layout of a UI element relative to its parent's rectangle:
// anchors (normalised corners in the parent, 0 = left/bottom, 1 = right/top),
// the pivot (normalised point of the element's own rectangle), the anchored
// position (pivot relative to the anchors' reference point) and the size
// delta (size beyond what the anchors span). As in the usual model:
//   anchor corners  A0 = parent.min + anchorMin * parent.size, A1 likewise
//   rectangle       min = A0 + OffsetMin(), max = A1 + OffsetMax()
//   OffsetMin()     = anchoredPosition - sizeDelta * pivot
//   OffsetMax()     = anchoredPosition + sizeDelta * (1 - pivot)
// Units are canvas units (screen pixels divided by the canvas scale factor).
// The object's local scale (x, y) scales the rectangle about its pivot.
// The root of a canvas spans the whole canvas; an element without a rect
// transform above it is laid out in the screen.
#pragma once

#include "host/math/Math.h"
#include "host/scene/Behaviour.h"
#include "host/ui/Rect.h"

namespace Host {

class Canvas;

class RectTransform : public Behaviour {
public:
    Vector2 anchorMin{0.5f, 0.5f};
    Vector2 anchorMax{0.5f, 0.5f};
    Vector2 anchoredPosition{0.0f, 0.0f};
    Vector2 sizeDelta{100.0f, 100.0f};
    Vector2 pivot{0.5f, 0.5f};

    template <class V>
    void Fields(V& v) {
        v("anchorMin", anchorMin);
        v("anchorMax", anchorMax);
        v("anchoredPosition", anchoredPosition);
        v("sizeDelta", sizeDelta);
        v("pivot", pivot);
    }

    Vector2 OffsetMin() const { return anchoredPosition - sizeDelta * pivot; }
    Vector2 OffsetMax() const { return anchoredPosition + sizeDelta * (Vector2(1.0f) - pivot); }
    // Move one corner, keeping the other where it is.
    void SetOffsetMin(Vector2 value);
    void SetOffsetMax(Vector2 value);
    // Anchors spanning the parent fully with zero offsets.
    void Stretch();

    // The parent's rectangle in canvas units (the canvas or the screen for a root).
    Rect ParentRect() const;
    // This rectangle in canvas units, before the local scale.
    Rect CanvasRect() const;
    // The rectangle relative to the pivot (what "rect" means in the layout
    // model): x = -pivot.x * width, and so on.
    Rect LocalRect() const;
    // In screen pixels, local scales of this element and its parents applied.
    Rect ScreenRect() const;
    bool ContainsScreenPoint(Vector2 screenPoint) const { return ScreenRect().Contains(screenPoint); }
    // A screen point in this element's pivot-relative units; false when the
    // element's scale is zero.
    bool ScreenPointToLocal(Vector2 screenPoint, Vector2& local) const;

    // The canvas this element is drawn in (the nearest one up the chain).
    Canvas* GetCanvas() const;
    // The outermost canvas up the chain (this object's included): the one whose layout pass visits this element.
    Canvas* RootCanvas() const;
    // The rect transform of the parent object, if any.
    RectTransform* ParentRectTransform() const;
    // This object's canvas when it is a root canvas (it then spans the screen), else null.
    const Canvas* RootCanvasHere() const;

private:
    friend class Canvas;
    Vector2 _lastSize{0.0f}; // at the canvas's last layout pass
    bool _hasLastSize = false;

    // What lies above this element, looked up again when the scene's
    // structure changed (reparenting, activity, behaviours added or freed).
    struct Above {
        uint64_t version = 0;
        RectTransform* parent = nullptr;
        Canvas* nearest = nullptr;   // GetCanvas()
        Canvas* outermost = nullptr; // RootCanvas()
        Canvas* rootHere = nullptr;  // this object's canvas when it is a root canvas
    };
    mutable Above _above;
    // The rect of the canvas's last layout pass, reused by the children visited after it.
    Rect _passRect;
    const Canvas* _passCanvas = nullptr;
    uint64_t _passNumber = 0;

    const Above& Cached() const;
    // CanvasRect() inside a canvas's layout pass.
    Rect LayoutRect(const Canvas& canvas, uint64_t pass) const;
    Rect RectInParent(const Rect& parent) const;
};

} // namespace Host
