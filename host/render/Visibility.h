// Whether a renderer is seen by a camera, with callbacks on change only. A
// renderer starts invisible, so the first frame in view reports "became visible".
#pragma once

#include <functional>

namespace Host {

class Visibility {
public:
    bool IsVisible() const { return _visible; }
    // Called by the render stage once per frame with the frustum test result.
    void Update(bool visible) {
        if (visible == _visible) return;
        _visible = visible;
        const auto& callback = visible ? onBecameVisible : onBecameInvisible;
        if (callback) callback();
    }

    std::function<void()> onBecameVisible;
    std::function<void()> onBecameInvisible;

private:
    bool _visible = false;
};

} // namespace Host
