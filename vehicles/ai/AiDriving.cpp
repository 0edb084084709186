/*
 * Holds the stateless arithmetic behind both drivers: scaling controller outputs, placing points
 * around a turn, limiting speed before it and choosing an escape stick. Results depend on the
 * arguments alone.
 */
#include "vehicles/ai/AiDriving.h"

#include <algorithm>
#include <cmath>

namespace Kestrine {

float AiDriving::Normalised(float output, float normaliser) {
    return std::clamp(normaliser != 0.0f ? output / normaliser : output, -1.0f, 1.0f);
}

Host::Vector2 AiDriving::Direction(Host::Vector2 v) {
    const float length = glm::length(v);
    return length > 1e-5f ? v / length : Host::Vector2(0.0f);
}

std::optional<Host::Vector3> AiDriving::RunOutPoint(const Host::Vector3& from, const Host::Vector3& to,
                                                    float maxTurnDistance) {
    const Host::Vector3 s = to - from;
    if (!(maxTurnDistance > 0) || !(Host::Magnitude(s) > maxTurnDistance)) return std::nullopt;
    return from + Host::Normalized(s) * maxTurnDistance;
}

Host::Vector3 AiDriving::OutOfTurn(const Host::Vector3& from, const Host::Vector3& corner, const Host::Vector3& to,
                                   float clearance) {
    // Turns are judged on the ground plane, with world z in the vectors' y.
    const Host::Vector2 in(corner.x - from.x, corner.z - from.z), out(to.x - corner.x, to.z - corner.z);
    const float inLength = glm::length(in), outLength = glm::length(out);
    if (!(clearance > 0) || inLength < 1e-3f || outLength < 1e-3f) return corner;
    // Away from the inside of the turn: the incoming heading minus the outgoing one.
    const Host::Vector2 away = in / inLength - out / outLength;
    const float turn = glm::length(away);
    // The difference of two unit headings is 2 sin(half the turn), so 0.05 is a bend of about 3
    // degrees.
    if (turn < 0.05f) return corner; // (nearly) straight on
    // For 12 m along +z and then 6 m along +x, the shift is min(3, 6 / 3) = 2 m, which moves the
    // corner by (-1.41, +1.41) in x and z.
    const Host::Vector2 shift = away / turn * std::min(clearance, std::min(inLength, outLength) / 3.0f);
    return {corner.x + shift.x, corner.y, corner.z + shift.y};
}

float AiDriving::CornerApproachSpeed(float turnDegrees, float distance) {
    constexpr float gentle = 20, sharp = 90;           // degrees
    constexpr float gentleSpeed = 40, sharpSpeed = 15; // km/h
    constexpr float braking = 4;                       // m/s^2 the car surely has
    if (!(turnDegrees > gentle)) return std::numeric_limits<float>::infinity();
    const float t = std::min((turnDegrees - gentle) / (sharp - gentle), 1.0f);
    const float corner = (gentleSpeed + (sharpSpeed - gentleSpeed) * t) / 3.6f; // m/s
    // From v² = v0² + 2ad: a right angle 10 m ahead gives sqrt(4.17² + 80) = 9.87 m/s, about 35.5
    // km/h.
    return std::sqrt(corner * corner + 2 * braking * std::max(distance, 0.0f)) * 3.6f;
}

Host::Vector2 AiDriving::StuckManoeuvre(uint8_t strategy, Host::Vector2 stick) {
    switch (strategy % 4) {
    case 1:
        return {stick.x, -stick.y};
    case 2:
        return {-stick.x, stick.y};
    case 3:
        return {-stick.x, -stick.y};
    default:
        return {0.0f, -1.0f};
    }
}

} // namespace Kestrine
