// Abstract input events: the desktop backend turns SDL events into these,
// scripted runs and tests make them directly. Positions are screen pixels,
// origin bottom-left (the UI's screen space).
#pragma once

#include "host/math/Math.h"

#include <string_view>

namespace Host {

enum class Key {
    Unknown,
    A,
    B,
    C,
    D,
    E,
    F,
    G,
    H,
    I,
    J,
    K,
    L,
    M,
    N,
    O,
    P,
    Q,
    R,
    S,
    T,
    U,
    V,
    W,
    X,
    Y,
    Z,
    Digit0,
    Digit1,
    Digit2,
    Digit3,
    Digit4,
    Digit5,
    Digit6,
    Digit7,
    Digit8,
    Digit9,
    Space,
    Enter,
    Escape,
    Tab,
    Backspace,
    Backquote,
    LeftShift,
    LeftControl,
    Up,
    Down,
    Left,
    Right,
    F1,
    F2,
    F3,
    F4,
    F5,
    F6,
    F7,
    F8,
    F9,
    F10,
    F11,
    F12,
    Count
};

// "W", "Space", "F1", "Up"; Key::Unknown for anything else.
Key KeyFromName(std::string_view name);
const char* KeyName(Key key);

struct InputEvent {
    enum class Type {
        KeyDown,
        KeyUp,
        TouchDown,
        TouchMove,
        TouchUp,
        TouchCancel,
        MouseDown,
        MouseMove,
        MouseUp,
        Pause,
        Focus
    };

    Type type = Type::KeyDown;
    Key key = Key::Unknown;
    int fingerId = 0;
    Vector2 position{0.0f};
    bool value = false; // Pause: paused; Focus: focused

    static InputEvent KeyDown(Key key) { return {Type::KeyDown, key}; }
    static InputEvent KeyUp(Key key) { return {Type::KeyUp, key}; }
    static InputEvent Touch(Type type, int fingerId, Vector2 position) {
        return {type, Key::Unknown, fingerId, position};
    }
    static InputEvent Mouse(Type type, Vector2 position) { return {type, Key::Unknown, 0, position}; }
    static InputEvent Pause(bool paused) { return {Type::Pause, Key::Unknown, 0, {}, paused}; }
    static InputEvent Focus(bool focused) { return {Type::Focus, Key::Unknown, 0, {}, focused}; }
};

} // namespace Host
