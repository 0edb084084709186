// Drives every car with AiCarComp: takes it out of traffic, plans a path on
// the navigation mesh (road areas) to its target (the player or a fixed
// point) and feeds its PlayerCar a stick from two PID controllers; a car
// that stops moving backs out with four manoeuvres in turn. Disable hands
// the car back to traffic, or, with no traffic vehicle left, stops it where
// it stands as a dropped car. A dead car leaves AI control.
#pragma once

#include "host/ecs/Systems.h"
#include "host/traffic/TrafficControl.h"
#include "vehicles/ai/CarNavigation.h"

namespace Host {
class SceneObject;
class Time;
} // namespace Host

namespace Kestrine {

struct AiCarComp;
struct GameConfig;
class PlayerCar;

class AiCarChaseSystem final : public Host::Ecs::IInitSystem, public Host::Ecs::IRunSystem {
public:
    static constexpr int32_t Mask = 8; // road areas
    static constexpr float TargetAllowDistance = 20;
    static constexpr float StuckCheckTime = 1;
    static constexpr float CalcMaxAccelerationMultiplier = 0.8f;
    static constexpr float SampleDistance = 20;
    // How far a car keeps the turns of its path off their inner edges, in
    // metres: about a lane and a half car from the kerb.
    static constexpr float CornerClearance = 3;
    // A moved corner must stay this close to the road.
    static constexpr float CornerOnRoad = 0.5f;
    // A frame's step goes through at most this many states.
    static constexpr int MaxStateChanges = 8;

    void Init(Host::Ecs::Systems& systems) override;
    void Run(Host::Ecs::Systems& systems) override;

    // One car's AI step towards `target` over `dt` seconds (nothing when dt <= 0).
    void Step(AiCarComp& ai, const Host::SceneObject& car, PlayerCar& drive, const Host::Vector3& target, float dt);

private:
    bool PathUpdate(AiCarComp& ai, const Host::SceneObject& car, const Host::Vector3& target);
    void KeepCornersOffEdges(Host::NavMeshPath& path);
    bool PathFollow(AiCarComp& ai);
    bool MoveToPoint(AiCarComp& ai, const Host::SceneObject& car, PlayerCar& drive, float dt);
    void Stuck(AiCarComp& ai, PlayerCar& drive);
    // The highest speed (km/h) for the corner the car drives to.
    float CornerSpeed(const AiCarComp& ai, const Host::Vector3& position) const;

    Host::Ecs::World* _world = nullptr;
    const Host::Time* _time = nullptr;
    const GameConfig* _config = nullptr;
    Host::TrafficControl* _traffic = nullptr;
    Host::StillTraffic _stillTraffic;
    CarNavigation* _navigation = nullptr;
    MeshCarNavigation _meshNavigation;
    Host::Ecs::Filter* _dead = nullptr;
    Host::Ecs::Filter* _cars = nullptr;
    Host::Ecs::Filter* _players = nullptr;
};

} // namespace Kestrine
