// The car camera: aimed at the car being broken into, live (priority 100)
// from getting in until getting out, and, with camera rotation on, the
// player and car cameras' heading swung round in 90-degree steps whenever
// the car has turned more than carCameraAngleLimit away from it.
#pragma once

#include "host/ecs/Systems.h"

namespace Kestrine {

class CameraRig;
class EventBus;
struct GameConfig;

class CarCameraSystem final : public Host::Ecs::IInitSystem, public Host::Ecs::IRunSystem {
public:
    static constexpr int kLivePriority = 100;

    void Init(Host::Ecs::Systems& systems) override;
    void Run(Host::Ecs::Systems& systems) override;

    // The swing a car heading `carHeading` asks of a camera heading bias
    // `bias` (degrees): +90 or -90 beyond `limit`, else 0.
    static float SwingFor(float carHeading, float bias, float limit);

private:
    void Swing(CameraRig& rig, float dt);
    void StartSwings(CameraRig& rig);
    CameraRig* Rig(Host::Ecs::Systems& systems);

    Host::Ecs::World* _world = nullptr;
    Host::Ecs::Filter* _thefts = nullptr;
    Host::Ecs::Filter* _swings = nullptr;
    Host::Ecs::Filter* _drivers = nullptr;
    EventBus* _bus = nullptr;
    const GameConfig* _config = nullptr;
};

} // namespace Kestrine
