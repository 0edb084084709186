// Haptic presets played by the device. Initialise once, switch playback on
// or off globally, play a preset; nothing is read back. A disabled device
// takes every call and plays nothing.
//
// Back ends: RecordingHaptics (tests), LogHaptics ("haptic <preset>" lines,
// so a desktop run shows what a phone would feel), GamepadHaptics (rumble
// through SDL2's game controller where one is plugged in, else log lines).
#pragma once

#include "host/scene/Fields.h"

#include <memory>
#include <string>
#include <vector>

namespace Host {

enum class HapticPreset : int {
    None = -1,
    Selection = 0,
    Success = 1,
    Warning = 2,
    Failure = 3,
    LightImpact = 4,
    MediumImpact = 5,
    HeavyImpact = 6,
    RigidImpact = 7,
    SoftImpact = 8,
};

class Scene;

class Haptics {
public:
    Haptics() = default;
    virtual ~Haptics();
    Haptics(const Haptics&) = delete;
    Haptics& operator=(const Haptics&) = delete;

    // The haptics bound to a scene, or nullptr; Attach binds this one (until destroyed).
    static Haptics* Find(const Scene& scene);
    void Attach(Scene& scene);

    virtual void Initialize() {}
    void SetEnabled(bool enabled) { _enabled = enabled; }
    bool IsEnabled() const { return _enabled; }
    // Plays unless disabled or None.
    void Play(HapticPreset preset);

protected:
    virtual void Vibrate(HapticPreset preset) = 0;
    // Every Play, before the enabled test.
    virtual void Requested(HapticPreset) {}

private:
    bool _enabled = true;
    Scene* _scene = nullptr;
};

class RecordingHaptics final : public Haptics {
public:
    // Every Play, enabled or not, and what was felt.
    std::vector<HapticPreset> requested;
    std::vector<HapticPreset> played;

    void Initialize() override { ++initialized; }
    int initialized = 0;

protected:
    void Vibrate(HapticPreset preset) override { played.push_back(preset); }
    void Requested(HapticPreset preset) override { requested.push_back(preset); }
};

class LogHaptics : public Haptics {
protected:
    void Vibrate(HapticPreset preset) override;
};

// Rumble on the first game controller; log lines when there is none.
class GamepadHaptics final : public LogHaptics {
public:
    GamepadHaptics();
    ~GamepadHaptics() override;
    void Initialize() override;

protected:
    void Vibrate(HapticPreset preset) override;

private:
    void* _controller = nullptr; // SDL_GameController
    bool _sdl = false;
};

} // namespace Host

template <>
struct Host::EnumNames<Host::HapticPreset> {
    using P = Host::HapticPreset;
    static constexpr Host::EnumName<P> Values[] = {
        {P::None, "None"},
        {P::Selection, "Selection"},
        {P::Success, "Success"},
        {P::Warning, "Warning"},
        {P::Failure, "Failure"},
        {P::LightImpact, "LightImpact"},
        {P::MediumImpact, "MediumImpact"},
        {P::HeavyImpact, "HeavyImpact"},
        {P::RigidImpact, "RigidImpact"},
        {P::SoftImpact, "SoftImpact"},
    };
};
