/*
 * Computes element rectangles from anchors, offsets and pivots, and maps them to screen pixels and
 * back. CanvasRect climbs through the parents until it meets a root canvas or an element without a
 * parent rect transform; LayoutRect shortens that climb with the parent's rect from the same pass.
 * Local scale is left out of those rects and enters only through the frames behind ScreenRect and
 * ScreenPointToLocal. Parent and canvas lookups share one cache, refilled when the scene's
 * structure version changes.
 */
#include "host/ui/RectTransform.h"

#include "host/scene/Scene.h"
#include "host/scene/SceneObject.h"
#include "host/ui/Canvas.h"
#include "host/ui/Screen.h"

namespace Host {

namespace {

// Maps a frame's coordinates to screen pixels: screen = offset + scale * q.
struct Frame {
    Vector2 offset{0.0f};
    Vector2 scale{1.0f};
    Vector2 Apply(Vector2 q) const { return offset + scale * q; }
};

// A negative local scale swaps the mapped corners, so they are sorted again before a rect is made
// of them.
Rect ScreenRectOf(Vector2 a, Vector2 b) { return Rect::MinMax(glm::min(a, b), glm::max(a, b)); }

Rect ScreenCanvasRect(const Canvas& canvas) {
    float scale = canvas.ScaleFactor();
    return {0.0f, 0.0f, float(Screen::Width()) / scale, float(Screen::Height()) / scale};
}

// The frame of `element`'s own coordinates (its children's parent frame)
// and its rect in its parent's frame.
void FrameOf(const RectTransform& element, Frame& frame, Rect& rectInParent);

void ParentFrameOf(const RectTransform& element, Frame& frame, Rect& parentRect) {
    const RectTransform* parent = element.ParentRectTransform();
    if (!parent) {
        frame = Frame{};
        parentRect = {0.0f, 0.0f, float(Screen::Width()), float(Screen::Height())};
        return;
    }
    Rect parentInItsParent;
    FrameOf(*parent, frame, parentInItsParent);
    parentRect = parent->CanvasRect();
}

void FrameOf(const RectTransform& element, Frame& frame, Rect& rectInParent) {
    const SceneObject& object = element.Object();
    if (const Canvas* root = element.RootCanvasHere()) {
        const Canvas& canvas = *root;
        // A screen root ignores its own anchors, offsets and local scale.
        if (canvas.renderMode != RenderMode::WorldSpace) {
            rectInParent = ScreenCanvasRect(canvas);
            frame = Frame{Vector2(0.0f), Vector2(canvas.ScaleFactor())};
            return;
        }
        // A world canvas's own units: its transform (scale included) places them in the world.
        rectInParent = element.CanvasRect();
        frame = Frame{};
        return;
    }
    Frame parentFrame;
    Rect parentRect;
    ParentFrameOf(element, parentFrame, parentRect);
    rectInParent = element.CanvasRect();
    Vector2 pivotPoint = rectInParent.Min() + element.pivot * rectInParent.Size();
    Vector3 localScale = object.GetTransform().LocalScale();
    Vector2 scale(localScale.x, localScale.y);
    // The offset keeps the pivot in place while the rest scales around it. With an identity parent
    // frame, pivot point 100 and scale 2, the offset is -100: 100 maps to 100 and 150 to 200.
    frame.offset = parentFrame.Apply(pivotPoint - scale * pivotPoint);
    frame.scale = parentFrame.scale * scale;
}

} // namespace

void RectTransform::SetOffsetMin(Vector2 value) {
    // Read before the fields change. Size 100, pivot 0.5 and position 0 with the minimum moved
    // from -50 to -30 give size 80 and position 10, so the maximum stays at 50.
    Vector2 offset = value - OffsetMin();
    sizeDelta -= offset;
    anchoredPosition += offset * (Vector2(1.0f) - pivot);
}

void RectTransform::SetOffsetMax(Vector2 value) {
    // The size grows by the difference and the position moves by the pivot's share of it, which
    // keeps OffsetMin unchanged.
    Vector2 offset = value - OffsetMax();
    sizeDelta += offset;
    anchoredPosition += offset * pivot;
}

void RectTransform::Stretch() {
    anchorMin = Vector2(0.0f);
    anchorMax = Vector2(1.0f);
    anchoredPosition = Vector2(0.0f);
    sizeDelta = Vector2(0.0f);
}

// The raw pointers hold only for the version stored beside them, so the lookups go through here
// instead of reading _above directly.
const RectTransform::Above& RectTransform::Cached() const {
    const uint64_t version = GetScene().StructureVersion();
    if (_above.version == version) return _above;
    _above = Above{};
    _above.version = version;
    const SceneObject& object = Object();
    // Only the direct parent object is asked; a rect transform higher up is not used when that
    // object has none.
    if (SceneObject* parent = object.Parent()) _above.parent = parent->GetBehaviour<RectTransform>();
    for (const SceneObject* at = &object; at; at = at->Parent())
        if (Canvas* canvas = at->GetBehaviour<Canvas>()) {
            // The walk goes upwards from this object, so the first canvas met is the nearest and
            // the last one assigned is the outermost.
            if (!_above.nearest) _above.nearest = canvas;
            _above.outermost = canvas;
        }
    // A nested canvas fails the outermost test and is laid out by its anchors like other elements.
    if (_above.nearest && &_above.nearest->Object() == &object && _above.outermost == _above.nearest)
        _above.rootHere = _above.nearest;
    return _above;
}

RectTransform* RectTransform::ParentRectTransform() const { return Cached().parent; }
Canvas* RectTransform::GetCanvas() const { return Cached().nearest; }
Canvas* RectTransform::RootCanvas() const { return Cached().outermost; }
const Canvas* RectTransform::RootCanvasHere() const { return Cached().rootHere; }

Rect RectTransform::ParentRect() const {
    const RectTransform* parent = ParentRectTransform();
    if (!parent) return {0.0f, 0.0f, float(Screen::Width()), float(Screen::Height())};
    return parent->CanvasRect();
}

Rect RectTransform::RectInParent(const Rect& parent) const {
    // In a parent spanning 0 to 200, anchors 0.25 and 0.75 give 50 and 150; offsets 10 and -10
    // then give a rect from 60 to 140.
    Vector2 a0 = parent.Min() + anchorMin * parent.Size();
    Vector2 a1 = parent.Min() + anchorMax * parent.Size();
    return Rect::MinMax(a0 + OffsetMin(), a1 + OffsetMax());
}

Rect RectTransform::CanvasRect() const {
    if (const Canvas* root = RootCanvasHere()) {
        const Canvas& canvas = *root;
        if (canvas.renderMode != RenderMode::WorldSpace) return ScreenCanvasRect(canvas);
        // The size is sizeDelta alone, placed so that the pivot falls on the origin; anchors and
        // anchoredPosition play no part.
        return Rect{-pivot.x * sizeDelta.x, -pivot.y * sizeDelta.y, sizeDelta.x, sizeDelta.y};
    }
    return RectInParent(ParentRect());
}

Rect RectTransform::LayoutRect(const Canvas& canvas, uint64_t pass) const {
    if (RootCanvasHere()) return CanvasRect();
    // The parent, visited earlier in the same pass, already knows its rect.
    const RectTransform* parent = ParentRectTransform();
    // Both must match, since each canvas counts its own passes and equal numbers can come from
    // different canvases. After UpdateLayout raises the number behind a message, parents stamped
    // earlier no longer match and the rect is worked out up the chain again.
    if (parent && parent->_passCanvas == &canvas && parent->_passNumber == pass) return RectInParent(parent->_passRect);
    return CanvasRect();
}

Rect RectTransform::LocalRect() const {
    Rect rect = CanvasRect();
    return Rect{-pivot.x * rect.width, -pivot.y * rect.height, rect.width, rect.height};
}

Rect RectTransform::ScreenRect() const {
    Frame frame;
    Rect rect;
    FrameOf(*this, frame, rect);
    return ScreenRectOf(frame.Apply(rect.Min()), frame.Apply(rect.Max()));
}

bool RectTransform::ScreenPointToLocal(Vector2 screenPoint, Vector2& local) const {
    Frame frame;
    Rect rect;
    FrameOf(*this, frame, rect);
    // A zero scale cannot be inverted; local is then left untouched.
    if (frame.scale.x == 0.0f || frame.scale.y == 0.0f) return false;
    Vector2 q = (screenPoint - frame.offset) / frame.scale;
    local = q - (rect.Min() + pivot * rect.Size());
    return true;
}

} // namespace Host
