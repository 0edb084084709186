// The root of a UI tree. A screen canvas spans the screen; its size in
// canvas units is the screen size over ScaleFactor() (set by a CanvasScaler
// on the same object, else 1). Canvases draw in sortingOrder, then in
// hierarchy order; within a canvas, children draw after (over) parents.
// A canvas below another canvas is nested: it draws with its parent's
// frame but may change the sorting with overrideSorting.
#pragma once

#include "host/scene/Behaviour.h"
#include "host/scene/Fields.h"
#include "host/scene/ObjectHandle.h"

#include <cstdint>
#include <vector>

namespace Host {

class RectTransform;

enum class RenderMode { ScreenSpaceOverlay, ScreenSpaceCamera, WorldSpace };

template <>
struct EnumNames<RenderMode> {
    static constexpr EnumName<RenderMode> Values[] = {{RenderMode::ScreenSpaceOverlay, "ScreenSpaceOverlay"},
                                                      {RenderMode::ScreenSpaceCamera, "ScreenSpaceCamera"},
                                                      {RenderMode::WorldSpace, "WorldSpace"}};
};

class Canvas : public Behaviour {
public:
    // Layout runs after the game's late updates.
    static constexpr int kExecutionOrder = 1000;

    RenderMode renderMode = RenderMode::ScreenSpaceOverlay;
    int sortingOrder = 0;
    bool overrideSorting = false;
    ObjectHandle worldCamera; // the camera object of camera and world-space canvases

    template <class V>
    void Fields(V& v) {
        v("renderMode", renderMode);
        v("sortingOrder", sortingOrder);
        v("overrideSorting", overrideSorting);
        v("worldCamera", worldCamera);
    }

    float ScaleFactor() const { return _scaleFactor; }
    void SetScaleFactor(float scale);

    bool IsRootCanvas() const;
    Canvas* RootCanvas();
    // Sorting order used for drawing (a nested canvas without override uses its root's).
    int EffectiveSortingOrder() const;

    // Recomputes the scale (through the CanvasScaler) and tells every element
    // whose size changed since the last pass ("OnRectTransformDimensionsChange").
    // Visits the scene's enabled rect transforms under this canvas in
    // hierarchy order, each rect made from its parent's of the same pass.
    void UpdateLayout();
    void LateUpdate() override {
        if (IsRootCanvas()) UpdateLayout();
    }

    Canvas() = default;
    Canvas(const Canvas& other)
        : Behaviour(other), renderMode(other.renderMode), sortingOrder(other.sortingOrder),
          overrideSorting(other.overrideSorting), worldCamera(other.worldCamera), _scaleFactor(other._scaleFactor) {}

private:
    float _scaleFactor = 1.0f;
    // Whether a canvas lies above, looked up again when the scene's structure changed.
    mutable uint64_t _rootVersion = 0;
    mutable bool _isRoot = true;
    uint64_t _passNumber = 0;
    std::vector<RectTransform*> _elements; // this pass's, reused
};

} // namespace Host
