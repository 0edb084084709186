// A PID controller for the car-driving AI.
#pragma once

namespace Kestrine {

class PID {
public:
    PID(float kp, float ki, float kd);

    float Kp = 0;
    float Kd = 0;
    float Ki() const { return ki; }
    // A new gain starts the integral afresh.
    void Ki(float value);

    // deltaTime must be above 0.
    float Update(float error, float deltaTime);
    void Reset();

    float prevError = 0;
    float integral = 0;

    template <class V>
    void Fields(V& v) {
        v("Kp", Kp);
        v("ki", ki);
        v("Kd", Kd);
    }

private:
    float ki = 0;
};

} // namespace Kestrine
