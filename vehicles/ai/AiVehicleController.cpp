/*
 * Splits driving between a path routine, which plans and launches moves, and a move routine, which
 * writes the car's stick. Start prepares the PlayerCar and calls Run, which replaces whatever was
 * running with a new path routine. The two meet in aiState: the move reports Stuck there, and the
 * path routine acts on it at its next turn, stops the move and holds an escape stick. One
 * cancellation source belongs to the path routine and another to the current move, and a move
 * watches both.
 */
#include "vehicles/ai/AiVehicleController.h"

#include "core/bridge/MonoLink.h"
#include "core/utils/DoubleCurveEvaulator.h"
#include "host/log/Log.h"
#include "host/math/Curve.h"
#include "host/scene/Scene.h"
#include "host/scene/SceneObject.h"
#include "host/time/Time.h"
#include "vehicles/ai/AiDriving.h"
#include "vehicles/car/PlayerCar.h"

#include <string>
#include <utility>

namespace Kestrine {

// Each setting is listed by hand, so a new one has to be added here too or copies get its default.
// The navigation pointer is shared with the original, not owned.
AiVehicleController::AiVehicleController(const AiVehicleController& other)
    : Host::Behaviour(other), car(other.car), target(other.target), seakerOffset(other.seakerOffset), mask(other.mask),
      accelerationController(other.accelerationController), steeringController(other.steeringController),
      distanceNormalizer(other.distanceNormalizer), angleNormalizer(other.angleNormalizer),
      maxTurnDistance(other.maxTurnDistance), parhUpdateDelta(other.parhUpdateDelta), _navigation(other._navigation) {}

Host::Vector3 AiVehicleController::SeakerPos() const { return GetTransform().TransformPoint(seakerOffset); }

// Arrival is measured from this object's origin, which stays the offset's length from a point the
// seaker point lies on. The extra 0.1 m keeps the radius above zero without an offset.
float AiVehicleController::ThreshRadius() const { return Host::Magnitude(seakerOffset) + 0.1f; }

CarNavigation& AiVehicleController::Navigation() {
    if (_navigation) return *_navigation;
    _meshNavigation.SetScene(GetScene());
    return _meshNavigation;
}

void AiVehicleController::Start() {
    cancellationTokenSource = Host::CancellationSource();
    if (PlayerCar* drive = car.Get()) {
        drive->MaxSteering = false;
        drive->BackWasdAngleLimit = 155;
        // A steering multiplier of 1 at any speed.
        drive->SpeedSteeringMultiplier =
            DoubleCurveEvaulator(Host::Curve::Constant(0, 1, 1), Host::Curve::Constant(0, 1, 1), 0, 1);
    }
    Run();
}

void AiVehicleController::Run() {
    cancellationTokenSource.Cancel();
    // The path routine ends before the move, so it cannot launch another one in between.
    _path.Stop();
    StopMove();
    stuckCheckTimer = StuckCheckTime;
    // Must be in place before the routine starts, because the moves it launches take their token
    // from this source.
    cancellationTokenSource = Host::CancellationSource();
    _path = StartRoutine(PathRoutine(), cancellationTokenSource.Token());
}

void AiVehicleController::OnDestroy() {
    cancellationTokenSource.Cancel();
    _moveSource.Cancel();
}

void AiVehicleController::Update() {
    Host::LineRenderer* line = _line.Get();
    if (line && line->Object().ActiveSelf() && GetTime().TimeSinceStart() >= _lineHideAt)
        line->Object().SetActive(false);
}

// Callers end the previous move first: this overwrites the source and the handle through which
// StopMove would reach it.
void AiVehicleController::StartMove(Host::Routine move) {
    _moveSource = Host::CancellationSource();
    _move = StartRoutine(std::move(move), _moveSource.Token());
}

void AiVehicleController::StopMove() {
    _moveSource.Cancel();
    _move.Stop();
}

Host::Routine AiVehicleController::PathRoutine() {
    aiState = State::PathFollow;
    for (;;) {
        if (aiState == State::Stuck) {
            Stuck();
            // The move has been stopped, so nothing overwrites the escape stick during this wait.
            co_await Host::Seconds(StuckCheckTime);
            aiState = State::PathFollow;
            continue;
        }
        // Looked up on each turn, since the target may vanish while the routine is suspended.
        const Host::SceneObject* goal = target.Get();
        if (!goal) {
            // Nothing to drive to (yet): look again in a second.
            co_await Host::Seconds(1);
            continue;
        }
        CarNavigation& navigation = Navigation();
        Host::Vector3 end = goal->GetTransform().Position();
        if (const Host::NavMeshHit hit = navigation.SamplePosition(end, TargetAllowDistance, mask); hit.hit)
            end = hit.position;
        navigation.CalculatePath(SeakerPos(), end, mask, pathCache);
        const bool complete = pathCache.status == Host::NavMeshPathStatus::PathComplete;
        // The gap is measured in three dimensions, so a path ending right below the goal but more
        // than 5 m lower is refused.
        const bool nearEnough = pathCache.status == Host::NavMeshPathStatus::PathPartial &&
                                !pathCache.corners.empty() &&
                                Host::Distance(pathCache.corners.back(), end) <= TargetAllowDistance;
        if (!complete && !nearEnough) {
            if (pathCache.status == Host::NavMeshPathStatus::PathInvalid) {
                // Off the mesh: back onto it first. The move of the last path
                // would fight this one for the stick, so it ends here.
                StopMove();
                const Host::Vector3 here = GetTransform().Position();
                StartMove(MoveToPoint(navigation.SamplePosition(here, TargetAllowDistance, mask).position));
                // At least a frame (the point may be reached at once), at most
                // a few seconds, and no longer once the car is stuck.
                const double until = GetTime().TimeSinceStart() + MaxMeshReturnWait;
                co_await Host::NextFrame{};
                co_await Host::WaitUntil([this, until] {
                    return !_move.IsRunning() || aiState == State::Stuck || GetTime().TimeSinceStart() >= until;
                });
            } else {
                // Out of reach: the last path's move keeps driving.
                co_await Host::Seconds(1);
                Host::Log::Info("Cant move");
                co_await Host::Seconds(1);
            }
            continue;
        }
        DrawPath();
        StopMove();
        // The move gets its own copy of the corners, because the next plan overwrites pathCache
        // while the move may still be running.
        StartMove(MoveAlongPath(pathCache.corners));
        co_await Host::Seconds(1);
    }
}

Host::Routine AiVehicleController::MoveAlongPath(std::vector<Host::Vector3> corners) {
    for (size_t i = 0; i < corners.size(); ++i) {
        // The run-out starts at the corner just reached. Corners 0, 1, 2 with a maxTurnDistance of
        // 3 are driven as 0, 1, 3 m from 1 towards 2, then 2; a leg no longer than that has no
        // run-out.
        if (i >= 2)
            if (const auto runOut = AiDriving::RunOutPoint(corners[i - 1], corners[i], maxTurnDistance))
                co_await MoveToPoint(*runOut);
        co_await MoveToPoint(corners[i]);
    }
}

Host::Routine AiVehicleController::MoveToPoint(Host::Vector3 point) {
    // Taken once, so a move begun before a restart keeps watching the source that was cancelled
    // and does not pick up the new one.
    const Host::CancellationToken path = cancellationTokenSource.Token();
    for (;;) {
        // A move outlives neither the path routine that started it nor its car.
        PlayerCar* drive = car.Get();
        // The car is looked up again each frame, as it may be destroyed while the routine waits.
        if (!drive || path.IsCancellationRequested()) co_return;
        const Host::Transform& body = drive->GetTransform();
        drive->CameraDirection = body.Forward();
        const Host::Vector3 position = GetTransform().Position();
        if (Host::Distance(position, point) <= ThreshRadius()) {
            // Released here, or the car would keep its last stick when no further point follows.
            drive->InputVector = Host::Vector2(0.0f);
            co_return;
        }
        const float dt = GetTime().DeltaTime();
        // The timer is a member, so it runs on across moves. Replanning starts a new move about
        // once a second, and a count begun afresh each time would hardly reach the check.
        stuckCheckTimer -= dt;
        if (!(stuckCheckTimer > 0)) {
            stuckCheckTimer = StuckCheckTime;
            // Less than 0.5 m since the last check counts as stuck; a car that has moved further
            // begins again with the first manoeuvre next time.
            if (Host::Distance(position, lastCheckPos) < SwithchBackIntegralDistanceThresh)
                aiState = State::Stuck;
            else
                stuckStrategy = 0;
            lastCheckPos = position;
        }
        // The controllers need a positive time step (none while the game is paused).
        if (dt > 0) {
            // The errors are taken in the PlayerCar's space, x for steering and z for throttle.
            // With an offset z of 2, a point 12 m ahead gives the controller an error of 10.
            const Host::Vector3 p = body.InverseTransformPoint(point);
            drive->InputVector = Host::Vector2(
                AiDriving::Normalised(steeringController.Update(p.x - seakerOffset.x, dt), angleNormalizer),
                AiDriving::Normalised(accelerationController.Update(p.z - seakerOffset.z, dt), distanceNormalizer));
        }
        co_await Host::NextFrame{};
    }
}

// The move stops first, as it would otherwise write over the manoeuvre on its next frame. Three of
// the four manoeuvres mirror the stick it left behind.
void AiVehicleController::Stuck() {
    StopMove();
    stuckStrategy = static_cast<uint8_t>(stuckStrategy % 4);
    Host::Log::Info("Starck strategy " + std::to_string(stuckStrategy));
    if (PlayerCar* drive = car.Get()) drive->InputVector = AiDriving::StuckManoeuvre(stuckStrategy, drive->InputVector);
    stuckStrategy = static_cast<uint8_t>(stuckStrategy + 1);
}

void AiVehicleController::DrawPath() {
    Host::LineRenderer* line = _line.Get();
    // The line is made once and reused; if it has been destroyed the handle gives null and a new
    // one is made.
    if (!line) {
        Host::SceneObject& object = GetScene().CreateObject("AiPath", &Object());
        line = &object.AddBehaviour<Host::LineRenderer>();
        _line = HandleOf(*line);
    }
    line->SetPositions(pathCache.corners);
    line->Object().SetActive(true);
    // Each drawing pushes the hiding time on: drawn at 10 s with a parhUpdateDelta of 1, the line
    // is hidden by Update from 11 s unless a new plan is drawn first.
    _lineHideAt = GetTime().TimeSinceStart() + parhUpdateDelta;
}

} // namespace Kestrine
