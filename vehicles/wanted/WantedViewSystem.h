// The wanted views: while the player is not wanted, the cones of units that
// investigate a noise lie on the ground so that he can sneak past them; in
// debug mode (DebugWantedComp) every live, active unit's cone and every
// noise's circles are drawn. Views are spawned from circlePrefab and
// noiseViewPrefab and end with their unit or noise.
#pragma once

#include "core/config/PoliceTableReader.h"
#include "host/content/ResourceRef.h"
#include "host/ecs/Systems.h"
#include "host/scene/ObjectHandle.h"

namespace Host {
class Resources;
}

namespace Kestrine {

struct GameConfig;

class WantedViewSystem final : public Host::Ecs::IInitSystem, public Host::Ecs::IRunSystem {
public:
    void Init(Host::Ecs::Systems& systems) override;
    void Run(Host::Ecs::Systems& systems) override;

private:
    void MakeConeViews();
    void NoiseViews(bool debug);
    Host::ObjectHandle Template(Host::ObjectHandle& cached, const Host::TemplateRef& ref, bool& warned,
                                const char* name);

    Host::Ecs::World* _world = nullptr;
    const GameConfig* _config = nullptr;
    Host::Resources* _resources = nullptr;
    PoliceTableReader _tables;
    Host::ObjectHandle _circle;
    Host::ObjectHandle _noiseView;
    bool _warnedCircle = false;
    bool _warnedNoise = false;

    Host::Ecs::Filter* _newUnits = nullptr;
    Host::Ecs::Filter* _players = nullptr;
    Host::Ecs::Filter* _debug = nullptr;
    Host::Ecs::Filter* _newNoises = nullptr;
    Host::Ecs::Filter* _shownNoises = nullptr;
    Host::Ecs::Filter* _units = nullptr;
};

} // namespace Kestrine
