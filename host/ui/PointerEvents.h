// Pointer callbacks of UI elements. UIInput finds the topmost graphic under
// the pointer and calls the first behaviour implementing the handler on its
// object or the nearest parent that has one.
#pragma once

#include "host/math/Math.h"

namespace Host {

struct PointerEventData {
    Vector2 position{0.0f};
    int pointerId = 0;
};

class IPointerDownHandler {
public:
    virtual ~IPointerDownHandler() = default;
    virtual void OnPointerDown(const PointerEventData& data) = 0;
};

class IPointerUpHandler {
public:
    virtual ~IPointerUpHandler() = default;
    virtual void OnPointerUp(const PointerEventData& data) = 0;
};

class IPointerClickHandler {
public:
    virtual ~IPointerClickHandler() = default;
    virtual void OnPointerClick(const PointerEventData& data) = 0;
};

} // namespace Host
