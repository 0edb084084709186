// The last system of the frame: plays every haptic request raised during the
// frame (then drops it) and counts the cars' cooldowns down by the frame's
// delta. Requests are consumed also while playback is off.
#pragma once

#include "host/ecs/Systems.h"

namespace Host {
class Haptics;
class Time;
} // namespace Host

namespace Kestrine {

class HapticSystem final : public Host::Ecs::IInitSystem, public Host::Ecs::IRunSystem {
public:
    void Init(Host::Ecs::Systems& systems) override;
    void Run(Host::Ecs::Systems& systems) override;

private:
    Host::Haptics* _haptics = nullptr;
    Host::Time* _time = nullptr;
    Host::Ecs::Filter* _requests = nullptr;
    Host::Ecs::Filter* _cooldowns = nullptr;
};

} // namespace Kestrine
