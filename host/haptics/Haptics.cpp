/*
 * Keeps a table from scene to the haptics object bound to it, and turns presets into gamepad
 * rumble or log lines. Play reports the request through Requested first, then calls the back end's
 * Vibrate if playback is enabled and the preset is not None. The gamepad back end needs Initialize
 * to open a controller; without one, or when the rumble call fails, it falls back to the log line
 * of its base class.
 */
#include "host/haptics/Haptics.h"

#include "host/log/Log.h"

#include <SDL.h>

#include <stdexcept>
#include <unordered_map>

namespace Host {

namespace {

// Holds plain pointers and owns neither side; ~Haptics erases its entry so Find cannot return a
// destroyed object.
std::unordered_map<const Scene*, Haptics*>& Bound() {
    static std::unordered_map<const Scene*, Haptics*> bound;
    return bound;
}

struct Rumble {
    uint16_t low, high;
    uint32_t ms;
};

// Motor strengths run from 0 to 0xFFFF. None, or a value outside the enum, gives zero strength and
// zero time.
Rumble RumbleOf(HapticPreset preset) {
    switch (preset) {
    case HapticPreset::Selection:
        return {0x2000, 0x4000, 20};
    case HapticPreset::Success:
        return {0x4000, 0x8000, 80};
    case HapticPreset::Warning:
        return {0x6000, 0x6000, 120};
    case HapticPreset::Failure:
        return {0xC000, 0x8000, 250};
    case HapticPreset::LightImpact:
        return {0x3000, 0x3000, 40};
    case HapticPreset::MediumImpact:
        return {0x7000, 0x5000, 60};
    case HapticPreset::HeavyImpact:
        return {0xFFFF, 0x8000, 90};
    case HapticPreset::RigidImpact:
        return {0xA000, 0xFFFF, 30};
    case HapticPreset::SoftImpact:
        return {0x5000, 0x1000, 80};
    case HapticPreset::None:
        break;
    }
    return {0, 0, 0};
}

} // namespace

Haptics::~Haptics() {
    if (_scene) Bound().erase(_scene);
}

Haptics* Haptics::Find(const Scene& scene) {
    auto it = Bound().find(&scene);
    return it == Bound().end() ? nullptr : it->second;
}

void Haptics::Attach(Scene& scene) {
    // Both directions are checked before anything is stored, so a throw leaves the table
    // unchanged.
    if (_scene || Bound().count(&scene)) throw std::logic_error("Haptics: already attached, or the scene has haptics");
    Bound()[&scene] = this;
    _scene = &scene;
}

void Haptics::Play(HapticPreset preset) {
    Requested(preset);
    if (!_enabled || preset == HapticPreset::None) return;
    Vibrate(preset);
}

void LogHaptics::Vibrate(HapticPreset preset) {
    const char* name = EnumToName(preset);
    Log::Info(std::string("haptic ") + (name ? name : "?"));
}

GamepadHaptics::GamepadHaptics() = default;

GamepadHaptics::~GamepadHaptics() {
    // The controller is closed before its subsystem is shut down.
    if (_controller) SDL_GameControllerClose(static_cast<SDL_GameController*>(_controller));
    if (_sdl) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

void GamepadHaptics::Initialize() {
    if (_sdl) return;
    // Remembers success, so the destructor quits the subsystem once for one successful start.
    // After a failure a later call tries again.
    _sdl = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
    if (!_sdl) return;
    for (int i = 0; i < SDL_NumJoysticks() && !_controller; ++i)
        if (SDL_IsGameController(i)) _controller = SDL_GameControllerOpen(i);
}

void GamepadHaptics::Vibrate(HapticPreset preset) {
    auto* controller = static_cast<SDL_GameController*>(_controller);
    const Rumble rumble = RumbleOf(preset);
    if (controller && SDL_GameControllerRumble(controller, rumble.low, rumble.high, rumble.ms) == 0) return;
    LogHaptics::Vibrate(preset);
}

} // namespace Host
