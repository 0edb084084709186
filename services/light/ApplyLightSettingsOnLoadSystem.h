// Applies the game's default light settings (GameConfig.defaultLightSettings)
// once, when the systems start. A missing or unreadable asset leaves the
// scene's own lighting as it is.
#pragma once

#include "host/ecs/Systems.h"

namespace Kestrine {

class ApplyLightSettingsOnLoadSystem final : public Host::Ecs::IInitSystem {
public:
    void Init(Host::Ecs::Systems& systems) override;
};

} // namespace Kestrine
