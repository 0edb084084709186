// JSON form of a curve, for content and configuration records:
//   {"keys": [{"time": 0, "value": 1, "inTangent": 0, "outTangent": 0}, ...],
//    "preWrapMode": "Clamp", "postWrapMode": "Loop"}
// or just the array of keys. Missing tangents are 0; missing wrap modes clamp.
#pragma once

#include "host/math/Curve.h"

#include <nlohmann/json.hpp>

#include <stdexcept>
#include <string>

namespace Host {

// Converts keyframes and curves to and from JSON through the to_json and from_json overloads that
// nlohmann::json finds by argument type in this namespace. A curve converts its key array through
// the keyframe pair and its wrap modes through the two name helpers. Writing produces the object
// form, while reading also takes a bare array.
inline void to_json(nlohmann::json& json, const Keyframe& key) {
    json = {{"time", key.time}, {"value", key.value}, {"inTangent", key.inTangent}, {"outTangent", key.outTangent}};
}

// Only a missing member falls back to 0; one of the wrong type, such as a string for "time", makes
// value() throw.
inline void from_json(const nlohmann::json& json, Keyframe& key) {
    key.time = json.value("time", 0.0f);
    key.value = json.value("value", 0.0f);
    key.inTangent = json.value("inTangent", 0.0f);
    key.outTangent = json.value("outTangent", 0.0f);
}

inline const char* CurveWrapModeName(CurveWrapMode mode) {
    switch (mode) {
    case CurveWrapMode::Loop:
        return "Loop";
    case CurveWrapMode::PingPong:
        return "PingPong";
    default:
        return "Clamp";
    }
}

inline CurveWrapMode ParseCurveWrapMode(const nlohmann::json& json) {
    // Whole numbers 0, 1 and 2 are accepted as well as names. Other integers fall through to the
    // throw at the end, as do unknown names and other JSON types, including 1.0.
    if (json.is_number_integer()) {
        int n = json.get<int>();
        if (n == 1) return CurveWrapMode::Loop;
        if (n == 2) return CurveWrapMode::PingPong;
        if (n == 0) return CurveWrapMode::Clamp;
    } else if (json.is_string()) {
        std::string name = json.get<std::string>();
        if (name == "Clamp") return CurveWrapMode::Clamp;
        if (name == "Loop") return CurveWrapMode::Loop;
        if (name == "PingPong") return CurveWrapMode::PingPong;
    }
    throw std::invalid_argument("unknown curve wrap mode " + json.dump());
}

inline void to_json(nlohmann::json& json, const Curve& curve) {
    json = {{"keys", curve.Keys()},
            {"preWrapMode", CurveWrapModeName(curve.preWrapMode)},
            {"postWrapMode", CurveWrapModeName(curve.postWrapMode)}};
}

inline void from_json(const nlohmann::json& json, Curve& curve) {
    if (json.is_array()) {
        curve = Curve(json.get<std::vector<Keyframe>>());
        return;
    }
    // This replaces the whole curve and resets both wrap modes to Clamp, so it has to come before
    // they are read. An object without "keys" throws here.
    curve = Curve(json.at("keys").get<std::vector<Keyframe>>());
    if (auto it = json.find("preWrapMode"); it != json.end()) curve.preWrapMode = ParseCurveWrapMode(*it);
    if (auto it = json.find("postWrapMode"); it != json.end()) curve.postWrapMode = ParseCurveWrapMode(*it);
}

} // namespace Host
