// Taking a car: the player pushes towards a car within reach, holds the
// intention a moment, breaks in for the car's theft time and rolls whether
// it works; on success he sits in the car and its PlayerCar takes over. A
// failed break-in blocks the car and makes its driver flee, lets a police
// crew out or just counts as a crime. LeaveCarEvent takes him out again,
// beside the car, and saves it as his last car.
#pragma once

#include "host/ecs/Systems.h"
#include "host/math/Math.h"
#include "host/traffic/TrafficControl.h"

#include <cstdint>
#include <set>

namespace Host {
class IRandom;
class Resources;
class SceneObject;
class Time;
} // namespace Host

namespace Kestrine {

class EventBus;
class PlayerService;
struct CarComp;
struct GameConfig;
class SceneConfig;

class CarTheftSystem final : public Host::Ecs::IInitSystem, public Host::Ecs::IRunSystem {
public:
    static constexpr float InputIntentThresh = 0.001f;
    static constexpr float CarSearchRadius = 5.0f;
    static constexpr float CarVerticalOffset = 0.5f;

    void Init(Host::Ecs::Systems& systems) override;
    void Run(Host::Ecs::Systems& systems) override;

    // Which way the player steps out: left unless a wall is there, then
    // right, else up; up whenever the car leans more than 45 degrees.
    enum class ExitSide { Left, Right, Up };
    static ExitSide ChooseExitSide(bool wallLeft, bool wallRight, float tiltDegrees);

    // Degrees between two vectors on the ground plane; 0 when either is
    // too short to have a direction.
    static float FlatAngle(const Host::Vector3& a, const Host::Vector3& b);
    static float FlatDistance(const Host::Vector3& a, const Host::Vector3& b);

private:
    void TheftProgress();
    void CarDetection();
    void TheftIntention();
    void Leaving();
    void BlockTimers();

    void StopAndOpen(Host::Ecs::Entity car, bool markOpen);
    void BackToTraffic(Host::Ecs::Entity car);
    void Panic(const Host::Vector3& position);
    void Roll(Host::Ecs::Entity player, Host::Ecs::Entity car, bool trafficCar);
    void Enter(Host::Ecs::Entity player, Host::Ecs::Entity car);
    void StartBreakIn(Host::Ecs::Entity player, Host::Ecs::Entity car);
    void EndBreakIn(Host::Ecs::Entity player);
    void Leave(Host::Ecs::Entity player);
    Host::SceneObject* ObjectOf(Host::Ecs::Entity entity) const;
    int PlayerLevel() const;

    Host::Ecs::World* _world = nullptr;
    Host::Ecs::Filter* _thieves = nullptr;
    Host::Ecs::Filter* _players = nullptr;
    Host::Ecs::Filter* _cars = nullptr;
    Host::Ecs::Filter* _aiming = nullptr;
    Host::Ecs::Filter* _seated = nullptr;
    Host::Ecs::Filter* _blockedPlayers = nullptr;
    Host::Ecs::Filter* _blockedCars = nullptr;
    const GameConfig* _config = nullptr;
    const SceneConfig* _scene = nullptr;
    PlayerService* _playerService = nullptr;
    EventBus* _bus = nullptr;
    Host::IRandom* _random = nullptr;
    Host::Resources* _resources = nullptr;
    const Host::Time* _time = nullptr;
    Host::TrafficControl* _traffic = nullptr;
    Host::StillTraffic _stillTraffic; // until a traffic simulation is offered
    uint32_t _leaveLayerMask = 0;
    bool _maskBuilt = false;
    std::set<std::pair<int32_t, int32_t>> _levelLogged; // cars whose level refusal was logged
    float _dt = 0;
};

} // namespace Kestrine
