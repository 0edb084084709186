// A scene's AI driver: drives its car's PlayerCar towards a target object
// along navigation-mesh paths, with the chase's method (corners, straight
// run-outs after them, two PID controllers feeding the stick, four escape
// manoeuvres) but as two routines: a path routine that re-plans once a
// second and a move routine that steers every frame. It neither takes the
// car out of traffic nor enables its PlayerCar: the scene sets that up.
// The path it follows is drawn as a line, each drawing shown for
// `parhUpdateDelta` seconds.
#pragma once

#include "core/utils/PID.h"
#include "host/nav/NavMeshPath.h"
#include "host/render/LineRenderer.h"
#include "host/scene/Behaviour.h"
#include "host/scene/Fields.h"
#include "host/scene/ObjectHandle.h"
#include "host/tasks/CancellationToken.h"
#include "host/tasks/Routine.h"
#include "vehicles/ai/CarNavigation.h"

#include <cstdint>
#include <vector>

namespace Kestrine {

class PlayerCar;

class AiVehicleController : public Host::Behaviour {
public:
    enum class State : uint8_t { None = 0, PathFollow = 1, Stuck = 2 };

    static constexpr float TargetAllowDistance = 5;
    static constexpr float StuckCheckTime = 1;
    static constexpr float SwithchBackIntegralDistanceThresh = 0.5f;
    // The path routine waits at most this long for the car to reach the mesh.
    static constexpr float MaxMeshReturnWait = 5;

    Host::ComponentHandle<PlayerCar> car;
    Host::ObjectHandle target;
    Host::Vector3 seakerOffset{0.0f};
    int32_t mask = -1; // every area
    PID accelerationController{0, 0, 0};
    PID steeringController{0, 0, 0};
    float distanceNormalizer = 0;
    float angleNormalizer = 0;
    float maxTurnDistance = 3;
    float parhUpdateDelta = 1;
    float stuckCheckTimer = 0;
    uint8_t stuckStrategy = 0;
    Host::Vector3 lastCheckPos{0.0f};
    Host::NavMeshPath pathCache;
    Host::CancellationSource cancellationTokenSource;
    State aiState = State::None;

    template <class V>
    void Fields(V& v) {
        v("car", car);
        v("target", target);
        v("seakerOffset", seakerOffset);
        v("mask", mask);
        v("accelerationController", accelerationController);
        v("steeringController", steeringController);
        v("distanceNormalizer", distanceNormalizer);
        v("angleNormalizer", angleNormalizer);
        v("maxTurnDistance", maxTurnDistance);
        v("parhUpdateDelta", parhUpdateDelta);
    }

    AiVehicleController() = default;
    // A copy (Instantiate) starts afresh: no routines, no path, its own cancellation.
    AiVehicleController(const AiVehicleController& other);
    AiVehicleController& operator=(const AiVehicleController&) = delete;

    Host::Vector3 SeakerPos() const;
    float ThreshRadius() const;
    // Restarts the driving: ends the running routines and starts the path routine.
    void Run();
    // The queries of the path routine; the scene's navigation mesh unless set (tests).
    void SetNavigation(CarNavigation* navigation) { _navigation = navigation; }
    // The path's line, made on its first drawing (none yet: null).
    const Host::LineRenderer* PathLine() const { return _line.Get(); }
    bool IsMoving() const { return _move.IsRunning(); }

    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    Host::Routine PathRoutine();
    Host::Routine MoveAlongPath(std::vector<Host::Vector3> corners);
    Host::Routine MoveToPoint(Host::Vector3 point);
    void StartMove(Host::Routine move);
    void StopMove();
    void Stuck();
    void DrawPath();
    CarNavigation& Navigation();

    CarNavigation* _navigation = nullptr;
    MeshCarNavigation _meshNavigation;
    Host::CancellationSource _moveSource;
    Host::RoutineHandle _path;
    Host::RoutineHandle _move;
    Host::ComponentHandle<Host::LineRenderer> _line;
    double _lineHideAt = 0.0;
};

} // namespace Kestrine
