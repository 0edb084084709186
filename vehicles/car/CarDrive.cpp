/*
 * Turns one physics step's stick and motion into throttle, steering, yaw torque and wheel orders,
 * without touching any engine object. DecideCarDrive runs first and updates the timers in
 * CarDriveState; OrderForWheel then reads both its result and those timers, so it must be given
 * the state as that call left it.
 */
#include "vehicles/car/CarDrive.h"

#include <cmath>

namespace Kestrine {

namespace {

float Sample(const Host::Curve* curve, float at) { return curve ? curve->Evaluate(at) : 0.0f; }

// Degrees from the stick's forward, positive with the stick to the right.
float StickAngle(const Host::Vector2& stick) {
    const Host::Vector2 up(0.0f, 1.0f);
    const float lengths = glm::length(stick) * glm::length(up);
    // A centred stick has no direction, and dividing by its length would give no number.
    if (lengths < 1e-15f) return 0.0f;
    // Rounding can push the ratio just past 1, where acos returns NaN. Stick (1, 0) gives 90, (-1,
    // 0) gives -90.
    const float angle = std::acos(std::clamp(glm::dot(stick, up) / lengths, -1.0f, 1.0f)) * Host::kRad2Deg;
    return stick.x >= 0.0f ? angle : -angle;
}

} // namespace

CarDriveStep DecideCarDrive(const CarDriveSettings& settings, const CarDriveInput& input, CarDriveState& state) {
    CarDriveStep step;
    const float dt = input.dt;
    Host::Vector2 stick = input.stick;
    const float fwd = input.localForwardSpeed + 0.1f; // at rest counts as slightly forward
    step.fwd = fwd;
    const float boost = Sample(settings.boostTorque, fwd);
    state.forceBrakeTime -= dt;
    if (state.forceBrakeTime > 0.0f) {
        step.drag = settings.forceBrakeDrag;
        // An emptied stick leaves the motor torque at 0, which sends OrderForWheel to its braking
        // half.
        stick = Host::Vector2(0.0f);
    } else {
        step.drag = settings.defaultDrag;
    }
    const Host::Vector3 up(0.0f, 1.0f, 0.0f);
    float throttle = 0.0f, steer = 0.0f;
    if (glm::dot(stick, stick) < 1e-10f) {
        state.lockBackwardTimer = kLockBackwardTime;
    } else {
        // The stick is read relative to the camera: pushed right, it asks for the direction 90
        // degrees round from cameraDirection.
        const Host::Vector3 desired = Host::AngleAxis(StickAngle(stick), up) * input.cameraDirection;
        const Host::Vector3 flatForward(input.carForward.x, 0.0f, input.carForward.z);
        const float theta = Host::SignedAngle(desired, flatForward, up);
        const float side = std::sin(theta * Host::kDeg2Rad) <= 0.0f ? 1.0f : -1.0f;
        throttle = glm::length(stick);
        const float off = std::abs(theta);
        // Counts down only while the wanted direction is more than 10 degrees off the nose, and
        // refills otherwise. At dt 0.02 it takes about 25 steps to run out.
        if (state.lockBackwardTimer > 0.0f) {
            if (off > 10.0f)
                state.lockBackwardTimer -= dt;
            else
                state.lockBackwardTimer = kLockBackwardTime;
        }
        const float limit = input.backAngleLimit;
        // Steering grows with the angle up to the limit, or 90 if that is less: with limit 60, 30
        // degrees off gives 0.5.
        const float normal = Host::InverseLerp(0.0f, std::min(limit, 90.0f), off);
        float amount = normal;
        // The car keeps driving forward if the direction is within the limit, or if the lock has
        // run out and it moves at 1 m/s or more.
        if (!((state.lockBackwardTimer <= 0.0f && fwd >= 1.0f) || off <= limit)) {
            // The desired direction lies behind: drift if the curve gives
            // some, else brake and reverse.
            if (fwd > 0.0f)
                state.driftMultiplier = std::max(state.driftMultiplier, Sample(settings.driftForceFactor, fwd));
            if (state.driftMultiplier == 0.0f) throttle = -throttle;
            // Steering while reversing eases off as the tail lines up with the wanted direction.
            // With limit 60, 135 degrees off gives -0.5 and 180 gives 0; the sign of fwd below
            // turns the negative value round.
            if (fwd < 0.0f) amount = Host::InverseLerp(std::max(limit, 90.0f), 180.0f, off) - 1.0f;
        }
        steer = (fwd >= 0.0f ? 1.0f : -1.0f) * side * amount;
        // Leaves before the drift and brake timers are advanced; the caller must not use the other
        // fields except drag.
        if (std::isnan(steer)) {
            step.applied = false;
            return step;
        }
        if (input.maxSteering) steer = steer >= 0.0f ? 1.0f : -1.0f;
        if (input.speedSteering) steer *= input.speedSteering->Evaulate(std::abs(steer), fwd);
        const float direction = fwd >= 0.0f ? 1.0f : -1.0f;
        const Host::Vector3 drift = up * (state.driftMultiplier * fwd * steer);
        // The x part is 0 times the yaw, which is NaN when the yaw is NaN or infinite, so this one
        // test catches both.
        if (!std::isnan(drift.x)) step.driftTorque = drift;
        // steer already carries the sign of fwd; multiplying by direction cancels it, so the yaw
        // does not flip just because the car rolls backward.
        const Host::Vector3 extra = up * (Sample(settings.additionalSteeringForce, std::abs(fwd)) * steer * direction);
        if (!std::isnan(extra.x)) step.steeringTorque = extra;
    }
    // Drift fades by 1 a second: a multiplier of 0.4 lasts 0.4 s unless the curve raises it again.
    state.driftMultiplier = std::max(state.driftMultiplier - dt, 0.0f);
    step.throttle = throttle;
    step.steer = steer;
    step.motorTorque = throttle * (settings.maxMotorTorque + boost);
    step.reverse = fwd < 0.0f;
    step.brake = (step.motorTorque < 0.0f && fwd > 0.0f) || (step.motorTorque > 0.0f && fwd < 0.0f);
    // The ramp starts from the last step with torque, which refilled the timer. With brakeTime 1
    // and maxBrakeForce 1000, 0.25 s after release the force is 250.
    if (step.motorTorque == 0.0f) {
        state.brakeTimer -= dt;
        // No ramp time: full force at once rather than a division by zero.
        step.brakeForce = settings.brakeTime > 0.0f
                              ? settings.maxBrakeForce *
                                    (1.0f - std::clamp(state.brakeTimer, 0.0f, settings.brakeTime) / settings.brakeTime)
                              : settings.maxBrakeForce;
    } else {
        state.brakeTimer = settings.brakeTime;
        step.brakeForce = 0.0f;
    }
    step.steerAngle = steer * settings.maxSteeringAngle;
    return step;
}

WheelOrder OrderForWheel(const CarDriveStep& step, const CarDriveState& state, const CarDriveSettings& settings,
                         bool motor, bool steering, float inAirDampingRate, bool grounded) {
    WheelOrder order;
    if (steering) {
        order.setSteer = true;
        order.steerAngle = step.steerAngle;
    }
    if (step.motorTorque != 0.0f) {
        order.setBrake = true;
        order.setDamping = true;
        // An undriven wheel skips this and takes the order's defaults, 0 for both brake and
        // damping.
        if (motor) {
            order.setMotor = true;
            order.motorTorque = step.motorTorque;
            order.dampingRate = grounded ? 0.0f : inAirDampingRate;
        }
        return order;
    }
    // Throttle released: the damping ramp, then the full brake (at once in
    // a forced stop), every axle alike.
    order.setMotor = order.setDamping = order.setBrake = true;
    order.motorTorque = 0.0001f;
    if (state.brakeTimer > 0.0f && state.forceBrakeTime <= 0.0f) {
        order.dampingRate = step.brakeForce;
        order.brakeTorque = 0.0f;
    } else {
        order.dampingRate = settings.maxBrakeForce;
        order.brakeTorque = settings.maxBrakeForce;
    }
    return order;
}

} // namespace Kestrine
