/*
 * Reads and writes animation clips as JSON, samples bone poses and measures how far the root bone
 * travels. FromJson enforces what the sampling code relies on: a length above 0, at least one key
 * per bone and strictly rising key times. Sample brings a time into the clip with ClipTime and
 * blends the keys around it; RootAt and SampleOnto build on that. Key times are kept in seconds,
 * but event times as a fraction of the length.
 */
#include "host/anim/AnimationClip.h"

#include "host/io/JsonText.h"
#include "host/scene/SceneObject.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>

namespace Host {

using nlohmann::json;

namespace {

// Stops at the first bad element, so out may be partly filled; use it only when the result is
// true.
bool Floats(const json& value, float* out, size_t count) {
    if (!value.is_array() || value.size() != count) return false;
    for (size_t i = 0; i < count; ++i) {
        if (!value[i].is_number() || !std::isfinite(value[i].get<double>())) return false;
        out[i] = value[i].get<float>();
    }
    return true;
}

} // namespace

// The result is built in a local clip and moved over at the very end, so a failed read leaves out
// as it was.
bool AnimationClip::FromJson(std::string_view text, AnimationClip& out, std::string& error) {
    const std::optional<json> parsed = ParseJson(text, error);
    if (!parsed) return false;
    const json& root = *parsed;
    auto fail = [&](const std::string& message) {
        error = message;
        return false;
    };
    if (!root.is_object()) return fail("not a JSON object");
    AnimationClip clip;
    if (auto it = root.find("name"); it != root.end()) {
        if (!it->is_string()) return fail("\"name\" is not a string");
        clip.name = it->get<std::string>();
    }
    // Read before the bones and events, because their times are checked against it. A clip without
    // this entry keeps the default length.
    if (auto it = root.find("length"); it != root.end()) {
        if (!it->is_number() || !(it->get<double>() > 0.0) || !std::isfinite(it->get<double>()))
            return fail("\"length\" must be a number above 0");
        clip.length = it->get<float>();
    }
    if (auto it = root.find("loop"); it != root.end()) {
        if (!it->is_boolean()) return fail("\"loop\" is not true or false");
        clip.loop = it->get<bool>();
    }
    const json bones = root.value("bones", json::array());
    if (!bones.is_array()) return fail("\"bones\" is not an array");
    if (bones.size() > kMaxBones) return fail("more than " + std::to_string(kMaxBones) + " bones");
    for (const json& boneJson : bones) {
        ClipBone bone;
        if (!boneJson.is_object() || !boneJson.contains("bone") || !boneJson["bone"].is_string())
            return fail("a bone has no \"bone\" name");
        bone.bone = boneJson["bone"].get<std::string>();
        const std::string at = "bone " + bone.bone;
        const json keys = boneJson.value("keys", json::array());
        // Sample and RootTranslation take the first and last key unchecked, so a bone without keys
        // must not get through.
        if (!keys.is_array() || keys.empty()) return fail(at + ": needs at least one key");
        if (keys.size() > kMaxKeys) return fail(at + ": more than " + std::to_string(kMaxKeys) + " keys");
        for (const json& keyJson : keys) {
            ClipKey key;
            float p[3], q[4];
            if (!keyJson.is_object() || !keyJson.contains("time") || !keyJson["time"].is_number() ||
                !std::isfinite(keyJson["time"].get<double>()))
                return fail(at + ": a key has no time");
            key.time = keyJson["time"].get<float>();
            if (!keyJson.contains("position") || !Floats(keyJson["position"], p, 3))
                return fail(at + ": a key's \"position\" is not three numbers");
            if (!keyJson.contains("rotation") || !Floats(keyJson["rotation"], q, 4))
                return fail(at + ": a key's \"rotation\" is not four numbers");
            // The slack of 1e-4 admits a last key whose time was rounded to just above the length.
            if (key.time < 0.0f || key.time > clip.length + 1e-4f)
                return fail(at + ": a key's time is outside the clip");
            // Equal times are refused too, as Sample divides by the gap between neighbouring keys.
            if (!bone.keys.empty() && key.time <= bone.keys.back().time) return fail(at + ": key times must rise");
            const Quaternion rotation = MakeQuaternion(q[0], q[1], q[2], q[3]);
            // A quaternion this short has no usable direction, and normalising it would divide by
            // almost 0.
            if (glm::length(rotation) < 1e-6f) return fail(at + ": a key's rotation is zero");
            key.position = Vector3(p[0], p[1], p[2]);
            key.rotation = glm::normalize(rotation);
            bone.keys.push_back(key);
        }
        clip.bones.push_back(std::move(bone));
    }
    if (auto it = root.find("root"); it != root.end()) {
        if (!it->is_string()) return fail("\"root\" is not a bone name");
        // The scan goes on after a match, so when two bones share the name the later one becomes
        // the root.
        for (size_t i = 0; i < clip.bones.size(); ++i)
            if (clip.bones[i].bone == it->get<std::string>()) clip.rootBone = static_cast<int>(i);
        if (clip.rootBone < 0) return fail("\"root\" names no bone of the clip");
    }
    const json events = root.value("events", json::array());
    if (!events.is_array()) return fail("\"events\" is not an array");
    if (events.size() > kMaxKeys) return fail("too many events");
    for (const json& eventJson : events) {
        AnimationEvent event;
        if (!eventJson.is_object() || !eventJson.contains("function") || !eventJson["function"].is_string() ||
            eventJson["function"].get<std::string>().empty())
            return fail("an event has no \"function\"");
        event.functionName = eventJson["function"].get<std::string>();
        const std::string at = "event " + event.functionName;
        const json time = eventJson.value("time", json(0.0));
        if (!time.is_number() || !std::isfinite(time.get<double>()) || time.get<double>() < 0.0 ||
            time.get<double>() > clip.length + 1e-4)
            return fail(at + ": its time is outside the clip");
        // Stored as a fraction: 0.5 s in a 2 s clip becomes 0.25. The cap at 1 takes back the
        // slack allowed above.
        event.time = std::min(1.0f, time.get<float>() / clip.length);
        if (eventJson.contains("string")) {
            if (!eventJson["string"].is_string()) return fail(at + ": \"string\" is not a string");
            event.stringParameter = eventJson["string"].get<std::string>();
        }
        if (eventJson.contains("float")) {
            if (!eventJson["float"].is_number()) return fail(at + ": \"float\" is not a number");
            event.floatParameter = eventJson["float"].get<float>();
        }
        if (eventJson.contains("int")) {
            if (!eventJson["int"].is_number_integer()) return fail(at + ": \"int\" is not a whole number");
            event.intParameter = eventJson["int"].get<int>();
        }
        // Unlike key times, equal event times are allowed, so several events may share one moment.
        if (!clip.events.empty() && event.time < clip.events.back().time) return fail(at + ": event times must rise");
        clip.events.push_back(std::move(event));
    }
    out = std::move(clip);
    return true;
}

// Height is dropped, so only movement along x and z counts as root travel.
Vector3 AnimationClip::RootAt(float seconds) const {
    if (rootBone < 0) return Vector3(0.0f);
    Vector3 position;
    Quaternion rotation;
    Sample(static_cast<size_t>(rootBone), seconds, position, rotation);
    return Vector3(position.x, 0.0f, position.z);
}

// Takes the end keys directly instead of calling RootAt, because in a looping clip the time length
// wraps to 0 and would give the start position again.
Vector3 AnimationClip::RootTranslation() const {
    if (rootBone < 0) return Vector3(0.0f);
    const std::vector<ClipKey>& keys = bones[static_cast<size_t>(rootBone)].keys;
    const Vector3 d = keys.back().position - keys.front().position;
    return Vector3(d.x, 0.0f, d.z);
}

// Travel between two normalised times, where 1 is one full clip. Equal times, a step backwards or
// a NaN give no movement.
Vector3 AnimationClip::RootDelta(float fromNormalized, float toNormalized) const {
    if (rootBone < 0 || !(toNormalized > fromNormalized)) return Vector3(0.0f);
    // A clip that does not loop stands still past its end: going from 0.8 to 1.5 counts only up to
    // 1.
    if (!loop) {
        const float a = std::clamp(fromNormalized, 0.0f, 1.0f) * length;
        const float b = std::clamp(toNormalized, 0.0f, 1.0f) * length;
        return RootAt(b) - RootAt(a);
    }
    // Whole cycles travel the clip's translation each; the rest from the
    // positions within the cycle.
    const float fromCycle = std::floor(fromNormalized);
    const float toCycle = std::floor(toNormalized);
    const float a = (fromNormalized - fromCycle) * length;
    const float b = (toNormalized - toCycle) * length;
    // Take a 2 s clip whose root moves steadily from z = 0 to 3. Going from 0.75 to 1.25 gives a =
    // 1.5 and b = 0.5, so one cycle of 3, plus 0.75, less 2.25, makes 1.5.
    return RootTranslation() * (toCycle - fromCycle) + RootAt(b) - RootAt(a);
}

// The key names and the x, y, z, w order of rotations must stay in step with FromJson.
std::string AnimationClip::ToJson() const {
    json bonesJson = json::array();
    for (const ClipBone& bone : bones) {
        json keys = json::array();
        for (const ClipKey& k : bone.keys)
            keys.push_back({{"time", k.time},
                            {"position", {k.position.x, k.position.y, k.position.z}},
                            {"rotation", {k.rotation.x, k.rotation.y, k.rotation.z, k.rotation.w}}});
        bonesJson.push_back({{"bone", bone.bone}, {"keys", keys}});
    }
    json root = {{"name", name}, {"length", length}, {"loop", loop}, {"bones", bonesJson}};
    if (rootBone >= 0) root["root"] = bones[static_cast<size_t>(rootBone)].bone;
    if (!events.empty()) {
        json eventsJson = json::array();
        for (const AnimationEvent& e : events) {
            // Back to seconds, undoing the division in FromJson.
            json one = {{"time", e.time * length}, {"function", e.functionName}};
            if (!e.stringParameter.empty()) one["string"] = e.stringParameter;
            if (e.floatParameter != 0.0f) one["float"] = e.floatParameter;
            if (e.intParameter != 0) one["int"] = e.intParameter;
            eventsJson.push_back(one);
        }
        root["events"] = eventsJson;
    }
    return root.dump(2) + "\n";
}

// In a looping clip of 2 s, 5 gives 1 and exactly 2 gives 0. fmod keeps the sign, so -0.5 stays
// negative and the length is added to reach 1.5. Without looping, times are held at the ends.
float AnimationClip::ClipTime(float seconds) const {
    if (!std::isfinite(seconds)) return 0.0f;
    if (loop) {
        const float t = std::fmod(seconds, length);
        return t < 0.0f ? t + length : t;
    }
    return std::clamp(seconds, 0.0f, length);
}

// The caller must pass an index below the number of bones; it is not checked.
void AnimationClip::Sample(size_t index, float seconds, Vector3& position, Quaternion& rotation) const {
    const std::vector<ClipKey>& keys = bones[index].keys;
    const float t = ClipTime(seconds);
    // Finds the first key strictly later than t, so a time right on a key begins the segment after
    // it with u = 0.
    auto next = std::upper_bound(keys.begin(), keys.end(), t, [](float v, const ClipKey& k) { return v < k.time; });
    // Before the first key, and from the last one on, that key's pose is held. A looping clip
    // therefore does not blend from its last key back to its first.
    if (next == keys.begin() || next == keys.end()) {
        const ClipKey& held = next == keys.begin() ? keys.front() : keys.back();
        position = held.position;
        rotation = held.rotation;
        return;
    }
    const ClipKey& a = *(next - 1);
    const ClipKey& b = *next;
    // Keys at 0.5 and 1.5 with t = 0.75 give u = 0.25.
    const float u = (t - a.time) / (b.time - a.time);
    position = glm::mix(a.position, b.position, u);
    rotation = Slerp(a.rotation, b.rotation, u);
}

// Bones are matched to objects by name, and those without a match are skipped. The result counts
// the bones that were posed, so 0 means that nothing was moved.
int AnimationClip::SampleOnto(SceneObject& root, float seconds) const {
    int found = 0;
    for (size_t i = 0; i < bones.size(); ++i) {
        SceneObject* bone = FindInHierarchy(root, bones[i].bone);
        if (!bone) continue;
        Vector3 position;
        Quaternion rotation;
        Sample(i, seconds, position, rotation);
        bone->GetTransform().SetLocalPosition(position);
        bone->GetTransform().SetLocalRotation(rotation);
        ++found;
    }
    return found;
}

// Searches depth first and tests an object before its children, so among equal names the first in
// that order is taken. Gives null when there is none.
SceneObject* FindInHierarchy(SceneObject& root, std::string_view name) {
    if (root.Name() == name) return &root;
    for (SceneObject* child : root.Children())
        if (SceneObject* found = FindInHierarchy(*child, name)) return found;
    return nullptr;
}

} // namespace Host
