// The input state of one frame: touches with phases, keys, and the values
// of named controls that actions read.
//
// Events are queued as they come (Queue) and applied at the start of the
// frame (BeginFrame, the engine's Input stage), so a frame sees one stable
// state:
// - a touch is Began in the frame its down arrives, Moved in frames with a
//   move, Stationary otherwise, Ended (or Canceled) in the frame its up
//   arrives, and gone the frame after; a down and up in one frame show as
//   Began, then Ended in the next frame, so no tap is lost;
// - the mouse's left button is a touch with finger id kMouseFingerId;
// - touches are listed in the order they began.
// - pause and focus events go to the listener (the engine), in order.
//
// Control values ("<Gamepad>/leftStick") are written by on-screen controls
// and scripted input and stay until written again.
#pragma once

#include "host/input/InputEvent.h"

#include <array>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace Host {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
    int fingerId = 0;
    Vector2 position{0.0f};
    Vector2 deltaPosition{0.0f};
    TouchPhase phase = TouchPhase::Began;
};

class Input {
public:
    static constexpr int kMouseFingerId = 100;

    using ApplicationListener = std::function<void(const InputEvent&)>;
    using PointerOverUI = std::function<bool(Vector2)>;

    void Queue(const InputEvent& event) { _queued.push_back(event); }
    void BeginFrame();

    int TouchCount() const { return static_cast<int>(_touches.size()); }
    // Throws std::out_of_range past TouchCount().
    const Touch& GetTouch(int index) const { return _touches.at(static_cast<size_t>(index)); }
    const std::vector<Touch>& Touches() const { return _touches; }

    bool GetKey(Key key) const { return _held[Index(key)]; }
    bool GetKeyDown(Key key) const { return _pressed[Index(key)]; }
    bool GetKeyUp(Key key) const { return _released[Index(key)]; }

    // Whether a screen point is over a UI element (the UI wires this; false
    // without it).
    void SetPointerOverUI(PointerOverUI test) { _overUI = std::move(test); }
    bool IsPointerOverUI(Vector2 screenPoint) const { return _overUI && _overUI(screenPoint); }
    // Over UI for the touch with this finger id (false when there is none).
    bool IsTouchOverUI(int fingerId) const;

    void SetApplicationListener(ApplicationListener listener) { _application = std::move(listener); }

    void SetControlValue(std::string_view path, Vector2 value);
    Vector2 ControlValue(std::string_view path) const;

private:
    struct Finger {
        Touch touch;
        bool pendingEnd = false;
        bool pendingCancel = false;
    };
    static size_t Index(Key key) {
        const auto index = static_cast<size_t>(key);
        return index < static_cast<size_t>(Key::Count) ? index : 0;
    }
    void Apply(const InputEvent& event, std::vector<Finger>& fingers, std::vector<bool>& moved);

    std::vector<InputEvent> _queued;
    std::vector<Finger> _fingers; // in began order
    std::vector<Touch> _touches;
    std::array<bool, static_cast<size_t>(Key::Count)> _held{};
    std::array<bool, static_cast<size_t>(Key::Count)> _pressed{};
    std::array<bool, static_cast<size_t>(Key::Count)> _released{};
    std::map<std::string, Vector2, std::less<>> _controls;
    PointerOverUI _overUI;
    ApplicationListener _application;
};

} // namespace Host
