// The floating touch stick of the gameplay screen: reads the first touch,
// moves its knob (this element) and background, and sends the knob offset
// divided by movementRange to the control it is bound to (the "Move"
// action reads it). Modes: Locked (no clamping; may send more than 1),
// UnlockedFixed (clamped; the centre follows the finger), UnlockedDynamic
// (clamped; centre follows; knob and background move), and
// UnlockedDynamicStartPos (clamped; the centre stays at the touch-down).
#pragma once

#include "host/input/InputModule.h"
#include "host/ui/Image.h"
#include "host/ui/RectTransform.h"

namespace Kestrine {

class DynamicScreenStick : public Host::OnScreenControl {
public:
    enum class Mode : int32_t { Locked = 0, UnlockedFixed = 1, UnlockedDynamic = 2, UnlockedDynamicStartPos = 3 };

    float movementRange = 50;
    Host::Vector2 onScreenOffset{0.0f};
    Mode mode = Mode::Locked;
    Host::ComponentHandle<Host::RectTransform> background;
    Host::ComponentHandle<Host::Image> backgroundImage;
    Host::ComponentHandle<Host::RectTransform> workArea;
    float elasticity = 1;
    bool hideInactive = false;
    float showDelay = 0;

    template <class V>
    void Fields(V& v) {
        OnScreenControl::Fields(v);
        v("movementRange", movementRange);
        v("onScreenOffset", onScreenOffset);
        v("mode", mode);
        v("background", background);
        v("backgroundImage", backgroundImage);
        v("workArea", workArea);
        v("elasticity", elasticity);
        v("hideInactive", hideInactive);
        v("showDelay", showDelay);
    }

    bool IgnoreUI = false;
    bool HasTouch() const { return _hasTouch; }

    void SetActive(bool active);
    void Interrupt();

    void Start() override;
    void Update() override;
    void OnApplicationPause(bool paused) override;
    void OnApplicationFocus(bool focused) override;

    // Pointer steps, screen points (also called by tests).
    void OnPointerDown(Host::Vector2 screenPoint);
    void OnDrag(Host::Vector2 screenPoint);
    void OnPointerUp();

    Host::Vector2 KnobPosition() const;

private:
    void UpdateTouchInputs();
    void UpdateVisuals();
    bool IgnoreInput(Host::Vector2 screenPoint) const;
    bool ToParentLocal(Host::Vector2 screenPoint, Host::Vector2& local) const;
    void Place(Host::Vector2 e);
    static void ReanchorToCentre(Host::RectTransform& rect);

    Host::ComponentHandle<Host::RectTransform> rectTransform;
    Host::ComponentHandle<Host::Image> img;
    Host::ComponentHandle<Host::RectTransform> parentTransform;
    Host::Vector2 startPos{0.0f};
    Host::Vector2 pointerDownPos{0.0f};
    Host::Vector2 position{0.0f};
    Host::Vector2 lastPoint{0.0f};
    Host::Vector2 screenDelta{0.0f};
    bool updateValues = false;
    bool applyElasticity = false;
    float _showTime = 0;
    bool _hasTouch = false;
};

} // namespace Kestrine

template <>
struct Host::EnumNames<Kestrine::DynamicScreenStick::Mode> {
    using Mode = Kestrine::DynamicScreenStick::Mode;
    static constexpr Host::EnumName<Mode> Values[] = {{Mode::Locked, "Locked"},
                                                      {Mode::UnlockedFixed, "UnlockedFixed"},
                                                      {Mode::UnlockedDynamic, "UnlockedDynamic"},
                                                      {Mode::UnlockedDynamicStartPos, "UnlockedDynamicStartPos"}};
};
