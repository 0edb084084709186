/*
 * Turns a chase into a small state machine run once per car and frame. Run first frees dead cars,
 * then for each remaining AI car either ends its control or sets it up once and calls Step. Step
 * leads from a planned path to its next point and on to the stick, with Stuck breaking in when the
 * car makes no headway. The plan, the corner index and the timers live in the car's AiCarComp, so
 * the system itself holds little more than the services and filters that Init looks up before the
 * first Run.
 */
#include "vehicles/ai/AiCarChaseSystem.h"

#include "vehicles/ai/AiDriving.h"

#include "characters/shared/CharacterComps.h"
#include "core/bridge/EntityObjectComps.h"
#include "core/config/GameConfig.h"
#include "core/data/PlayerComp.h"
#include "host/scene/SceneObject.h"
#include "host/time/Time.h"
#include "host/traffic/TrafficVehicle.h"
#include "vehicles/car/PlayerCar.h"
#include "vehicles/car/TrafficHandover.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

namespace Kestrine {

using Host::Ecs::Entity;
using Host::Ecs::Exc;
using Host::Ecs::Inc;

namespace {

void SetActive(const Host::ObjectHandle& handle, bool active) {
    if (Host::SceneObject* object = handle.Get()) object->SetActive(active);
}

float GroundDistance(const Host::Vector3& a, const Host::Vector3& b) { return std::hypot(a.x - b.x, a.z - b.z); }

} // namespace

// Time may stay null, and Run then steps with 0. The other services fall back to the default
// config, StillTraffic and the mesh navigation, so later code uses them without a null check.
void AiCarChaseSystem::Init(Host::Ecs::Systems& systems) {
    _world = &systems.GetWorld();
    _time = systems.TryGet<Host::Time>();
    _config = systems.TryGet<GameConfig>();
    if (!_config) _config = &DefaultGameConfig();
    _traffic = systems.TryGet<Host::TrafficControl>();
    if (!_traffic) _traffic = &_stillTraffic;
    _navigation = systems.TryGet<CarNavigation>();
    if (!_navigation) _navigation = &_meshNavigation;
    _dead = &systems.GetFilter<Inc<AiCarComp, DeadComp>>();
    _cars = &systems.GetFilter<Inc<AiCarComp, CarComp, GameObjectComp>, Exc<DeadComp>>();
    _players = &systems.GetFilter<Inc<PlayerComp, GameObjectComp>>();
}

void AiCarChaseSystem::Run(Host::Ecs::Systems&) {
    auto& ais = _world->GetPool<AiCarComp>();
    for (Entity e : *_dead) ais.Del(e);

    auto& objects = _world->GetPool<GameObjectComp>();
    const Host::SceneObject* player = nullptr;
    // With several players the last one with a live object becomes the target.
    for (Entity e : *_players)
        if (const Host::SceneObject* object = objects.Get(e).GameObject.Get()) player = object;
    const float dt = _time ? static_cast<float>(_time->DeltaTime()) : 0.0f;

    auto& cars = _world->GetPool<CarComp>();
    for (Entity e : *_cars) {
        AiCarComp& ai = ais.Get(e);
        CarComp& car = cars.Get(e);
        const Host::SceneObject* object = objects.Get(e).GameObject.Get();
        PlayerCar* drive = car.car.Get();
        Host::TrafficVehicle* vehicle = car.trafficCar.Get();
        // Tested before the null checks below, so a car whose object or PlayerCar is gone can
        // still be released.
        if (ai.Disable) {
            if (!GiveBackToTraffic(car, *_traffic)) {
                // Nothing to hand it back to (a parked car): it stays where it stops.
                if (drive) {
                    drive->StopCar();
                    drive->SetEnabled(false);
                }
                if (auto& dropped = _world->GetPool<DroppedCarComp>(); !dropped.Has(e)) dropped.Add(e);
            }
            ais.Del(e);
            continue;
        }
        if (!object || !drive) continue;
        // A forced point needs no player. Without either, the car is skipped before its setup and
        // so stays in traffic until there is something to chase.
        if (!ai.HasForcedTargetPosition && !player) continue;
        const Host::Vector3 target =
            ai.HasForcedTargetPosition ? ai.ForcedTargetPosition : player->GetTransform().Position();
        if (!ai.IsInitialized) {
            // Traffic lets go before PlayerCar is enabled, so that the two do not drive the car at
            // once.
            if (vehicle) _traffic->StopDriving(*vehicle);
            drive->BackWasdAngleLimit = 155;
            drive->SpeedSteeringMultiplier = _config->speedSteeringMultiplier;
            drive->MaxSteering = false;
            drive->SetEnabled(true);
            SetActive(car.wheels, false);
            SetActive(car.wheelsControl, true);
            ai.State = AiCarState::PathUpdate;
            ai.IsInitialized = true;
        }
        // Set again for each car, since the one mesh navigation serves them all and must query the
        // scene of the car being stepped.
        _meshNavigation.SetScene(object->GetScene());
        Step(ai, *object, *drive, target, dt);
    }
}

void AiCarChaseSystem::Step(AiCarComp& ai, const Host::SceneObject& car, PlayerCar& drive, const Host::Vector3& target,
                            float dt) {
    // The controllers need a positive time step.
    if (!(dt > 0.0f)) return;
    // A handler returns true when the state it has set should run in the same frame. The bound
    // ends a cycle such as a complete path without corners, where PathUpdate and PathFollow would
    // call each other forever.
    for (int run = 0; run <= MaxStateChanges; ++run) {
        // The stick is not touched while a delay runs, so the car keeps doing what it last did.
        // The frame that uses the delay up still returns: a delay of 1 at 0.25 s a frame skips
        // four frames and the fifth runs the state.
        if (ai.UpdateDelay > 0) {
            ai.UpdateDelay -= dt;
            return;
        }
        bool again = false;
        switch (ai.State) {
        case AiCarState::PathUpdate:
            again = PathUpdate(ai, car, target);
            break;
        case AiCarState::PathFollow:
            again = PathFollow(ai);
            break;
        case AiCarState::MoveToPoint:
            again = MoveToPoint(ai, car, drive, dt);
            break;
        case AiCarState::Stuck:
            // Leaves `again` false, so the manoeuvre's stick gets its delay before the next plan.
            Stuck(ai, drive);
            break;
        case AiCarState::None:
            break;
        }
        if (!again) return;
    }
}

// Returns true when there is a path to follow. An invalid path sends the car to the mesh first; a
// partial one ending too far off keeps this state and tries again after a second.
bool AiCarChaseSystem::PathUpdate(AiCarComp& ai, const Host::SceneObject& car, const Host::Vector3& target) {
    ai.CurrentPathCorner = 0;
    ai.PathUpdateTimer = 2;
    Host::Vector3 goal = target;
    // A target off the road is replaced by the mesh point found within SampleDistance; if none is
    // found the raw target is used.
    if (const Host::NavMeshHit hit = _navigation->SamplePosition(target, SampleDistance, Mask); hit.hit)
        goal = hit.position;
    if (!ai.Path) ai.Path = std::make_shared<Host::NavMeshPath>();
    Host::NavMeshPath& path = *ai.Path;
    // Planned from the seeker point, the same point MoveToPoint steers onto the path.
    _navigation->CalculatePath(car.GetTransform().TransformPoint(ai.SeekerOffset), goal, Mask, path);
    // Height is ignored for a partial path: one ending 18 m from the goal on the ground is
    // followed, one ending 25 m away is not.
    const bool reachable = path.status == Host::NavMeshPathStatus::PathComplete ||
                           (path.status == Host::NavMeshPathStatus::PathPartial && !path.corners.empty() &&
                            GroundDistance(path.corners.back(), goal) <= TargetAllowDistance);
    if (reachable) {
        KeepCornersOffEdges(path);
        ai.State = AiCarState::PathFollow;
        return true;
    }
    if (path.status == Host::NavMeshPathStatus::PathInvalid) {
        // Found or not, the sampled point is where the car heads.
        ai.TargetMovePointPosition =
            _navigation->SamplePosition(car.GetTransform().Position(), SampleDistance, Mask).position;
        // Holds off the arrival test in MoveToPoint. PathUpdateTimer was also set to 2 and loses
        // the same dt, and it is checked first, so it ends this drive unless the car gets stuck
        // before.
        ai.ForceMovePointTimer = 2;
        ai.State = AiCarState::MoveToPoint;
        return false;
    }
    ai.UpdateDelay = 1;
    return false;
}

void AiCarChaseSystem::KeepCornersOffEdges(Host::NavMeshPath& path) {
    // The first and last corners never move, so a path needs a third one to have a turn.
    if (path.corners.size() < 3) return;
    // A copy, so that each shift is worked out from the neighbours as planned and not from corners
    // already moved.
    const std::vector<Host::Vector3> found = path.corners;
    for (size_t i = 1; i + 1 < found.size(); ++i) {
        const Host::Vector3 moved = AiDriving::OutOfTurn(found[i - 1], found[i], found[i + 1], CornerClearance);
        // A narrow road keeps the corner as found.
        if (moved != found[i] && _navigation->SamplePosition(moved, CornerOnRoad, Mask).hit) path.corners[i] = moved;
    }
}

// Chooses the next point to drive to; true means the path is used up and a new plan is due.
// CurrentPathCorner is the index of the corner to take next. With corners 0, 1, 2 and a
// MaxTurnDistance of 3 the car is sent to 0, to 1, to the point 3 m from 1 towards 2, and then to
// 2.
bool AiCarChaseSystem::PathFollow(AiCarComp& ai) {
    const std::vector<Host::Vector3>* corners = ai.Path ? &ai.Path->corners : nullptr;
    const int count = corners ? static_cast<int>(corners->size()) : 0;
    if (ai.CurrentPathCorner >= count) {
        ai.State = AiCarState::PathUpdate;
        return true;
    }
    const auto at = [&](int i) { return (*corners)[static_cast<size_t>(i)]; };
    if (ai.NeedCheckPathIntermediatePoint && ai.CurrentPathCorner >= 2 && ai.MaxTurnDistance > 0) {
        // On a leg too short for a run-out the old target stays. It has just been reached, so
        // MoveToPoint normally comes straight back here for the next corner.
        if (const auto point =
                AiDriving::RunOutPoint(at(ai.CurrentPathCorner - 1), at(ai.CurrentPathCorner), ai.MaxTurnDistance))
            ai.TargetMovePointPosition = *point;
        ai.NeedCheckPathIntermediatePoint = false;
    } else {
        ai.TargetMovePointPosition = at(ai.CurrentPathCorner);
        ai.CurrentPathCorner += 1;
        // Also tells CornerSpeed that the target is a corner; false marks a run-out point.
        ai.NeedCheckPathIntermediatePoint = true;
    }
    ai.State = AiCarState::MoveToPoint;
    return false;
}

bool AiCarChaseSystem::MoveToPoint(AiCarComp& ai, const Host::SceneObject& car, PlayerCar& drive, float dt) {
    const Host::Transform& transform = car.GetTransform();
    const Host::Vector3 position = transform.Position();
    // The stick below is worked out in the car's own axes, so the camera direction it goes with is
    // the car's forward.
    drive.CameraDirection = transform.Forward();
    ai.ForceMovePointTimer -= dt;
    ai.PathUpdateTimer -= dt;
    if (ai.PathUpdateTimer <= 0) {
        // PathFollow makes a new plan only once no corner is left. The stick keeps its last value
        // for this frame.
        ai.State = AiCarState::PathFollow;
        return true;
    }
    // Measured from the car's origin, which is still the offset's length away when the seeker
    // point lies on the target: an offset of 2 m gives a radius of 2.1 m.
    if (!(ai.ForceMovePointTimer > 0) &&
        Host::Distance(position, ai.TargetMovePointPosition) < Host::Magnitude(ai.SeekerOffset) + 0.1f) {
        drive.InputVector = Host::Vector2(0.0f);
        ai.State = AiCarState::PathFollow;
        return true;
    }
    ai.StuckCheckTimer -= dt;
    if (!(ai.StuckCheckTimer > 0)) {
        ai.StuckCheckTimer = StuckCheckTime;
        // Stuck runs on the next frame. The rest of this method still sets the stick, which the
        // manoeuvre is then made from.
        if (Host::Distance(position, ai.LastCheckPos) < ai.StuckDistanceThresh) ai.State = AiCarState::Stuck;
        ai.LastCheckPos = position;
    }
    // In the car's space z is the way still ahead and x the way to the side. Taking off the offset
    // makes both errors zero when the seeker point is on the target.
    const Host::Vector3 p = transform.InverseTransformPoint(ai.TargetMovePointPosition);
    const float throttle =
        AiDriving::Normalised(ai.AccelerationController.Update(p.z - ai.SeekerOffset.z, dt), ai.DistanceNormalizer) *
        CalcMaxAccelerationMultiplier;
    const float steer =
        AiDriving::Normalised(ai.SteeringController.Update(p.x - ai.SeekerOffset.x, dt), ai.AngleNormalizer) *
        std::abs(throttle);
    // The stick's length is the throttle and its direction the steering. Normalised outputs of 1
    // and 0.5 give throttle 0.8 and steer 0.4, and so a stick of about (0.36, 0.72), which is 0.8
    // long.
    drive.InputVector = AiDriving::Direction(Host::Vector2(steer, throttle)) * std::abs(throttle);
    // Too fast for the turn ahead: off the throttle, so the car brakes in a
    // straight line before it (the stick's length sets the throttle, a
    // released stick brakes).
    if (drive.CurrentSpeed() > CornerSpeed(ai, position)) drive.InputVector = Host::Vector2(0.0f);
    return false;
}

float AiCarChaseSystem::CornerSpeed(const AiCarComp& ai, const Host::Vector3& position) const {
    // Only a path corner (not a run-out point) with another corner after it.
    const std::vector<Host::Vector3>* corners = ai.Path ? &ai.Path->corners : nullptr;
    // PathFollow has already moved the index on, so the corner being driven to is `next - 1` and
    // `next` is the one after it.
    const int next = ai.CurrentPathCorner;
    if (!corners || !ai.NeedCheckPathIntermediatePoint || next < 1 || next >= static_cast<int>(corners->size()))
        return std::numeric_limits<float>::infinity();
    const Host::Vector3& corner = (*corners)[static_cast<size_t>(next - 1)];
    // The first corner has none before it, so the leg from the car itself gives the incoming
    // heading.
    const Host::Vector3& before = next >= 2 ? (*corners)[static_cast<size_t>(next - 2)] : position;
    const Host::Vector3& after = (*corners)[static_cast<size_t>(next)];
    const Host::Vector3 in(corner.x - before.x, 0, corner.z - before.z), out(after.x - corner.x, 0, after.z - corner.z);
    // A leg this short has no usable direction to measure a turn from.
    if (Host::Magnitude(in) < 1e-3f || Host::Magnitude(out) < 1e-3f) return std::numeric_limits<float>::infinity();
    const float turn = Host::Angle(in, out);
    return AiDriving::CornerApproachSpeed(turn, GroundDistance(position, corner));
}

// The count is not reset after an escape, so a car stuck again goes on with the next manoeuvre: 3
// is stored as 4 and wraps to 0 the next time. UpdateDelay makes Step hold the stick for a second
// before PathUpdate plans from the new place.
void AiCarChaseSystem::Stuck(AiCarComp& ai, PlayerCar& drive) {
    ai.StuckStrategy = static_cast<uint8_t>(ai.StuckStrategy % 4);
    drive.InputVector = AiDriving::StuckManoeuvre(ai.StuckStrategy, AiDriving::Direction(drive.InputVector));
    ai.UpdateDelay = 1;
    ai.StuckStrategy = static_cast<uint8_t>(ai.StuckStrategy + 1);
    ai.State = AiCarState::PathUpdate;
}

} // namespace Kestrine
