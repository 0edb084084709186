/*
 * Sums proportional, integral and derivative terms, keeping the error sum and the last error
 * between updates; a changed integral gain clears the sum first.
 */
#include "core/utils/PID.h"

namespace Kestrine {

PID::PID(float kp, float ki, float kd) {
    Kp = kp;
    Ki(ki);
    Kd = kd;
}

void PID::Ki(float value) {
    if (value != ki) integral = 0;
    ki = value;
}

float PID::Update(float error, float deltaTime) {
    integral += error * deltaTime;
    const float derivative = (error - prevError) / deltaTime;
    prevError = error;
    return Kp * error + ki * integral + Kd * derivative;
}

void PID::Reset() { prevError = integral = 0; }

} // namespace Kestrine
