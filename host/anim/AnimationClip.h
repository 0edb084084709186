// A clip: keyed local positions and rotations of named bones over a length
// in seconds, looping or not. Content keeps one clip per file under
// "Animation/Clips/" (content/Animation/Clips/StandUpFaceUp.json):
//
//   { "name": "StandUpFaceUp", "length": 1.5, "loop": false,
//     "bones": [ { "bone": "Hipsbone",
//                  "keys": [ { "time": 0, "position": [0, 0.2, 0], "rotation": [x, y, z, w] } ] } ] }
//
// Optional: "root": a bone whose horizontal (x, z) translation is the
// clip's root motion: posed, that bone keeps its first key's x and z, and
// the body moves by the rest (AnimatorGraph.h); "events": animation
// events at times in seconds ({"time", "function", "string", "float",
// "int"}), fired as the clip plays.
//
// Key times run from 0 to the length, rising. Between two keys a bone's
// position is interpolated linearly and its rotation spherically; before
// the first key and after the last it holds them. A looping clip wraps its
// time, a non-looping one clamps it to 0..length.
#pragma once

#include "host/math/Math.h"

#include <string>
#include <string_view>
#include <vector>

namespace Host {

class SceneObject;

struct AnimationEvent {
    float time = 0.0f; // normalised (0..1 of one cycle)
    std::string functionName;
    std::string stringParameter;
    float floatParameter = 0.0f;
    int intParameter = 0;
};

struct ClipKey {
    float time = 0.0f;
    Vector3 position{0.0f};
    Quaternion rotation = IdentityQuaternion();
};

struct ClipBone {
    std::string bone; // the object's name
    std::vector<ClipKey> keys;
};

struct AnimationClip {
    static constexpr int kMaxBones = 256;
    static constexpr int kMaxKeys = 4096;

    std::string name;
    float length = 1.0f;
    bool loop = false;
    std::vector<ClipBone> bones;
    int rootBone = -1;                  // index into bones; -1: no root translation
    std::vector<AnimationEvent> events; // by rising time

    bool HasRootMotion() const { return rootBone >= 0; }
    // The root bone's horizontal position at a time in seconds (clip time,
    // wrapped or clamped); zero without a root.
    Vector3 RootAt(float seconds) const;
    // Its horizontal travel over one whole clip.
    Vector3 RootTranslation() const;
    // Its horizontal travel from one normalised time to a later one, whole
    // cycles of a looping clip included.
    Vector3 RootDelta(float fromNormalized, float toNormalized) const;

    // False with `error` naming what is wrong; nothing partial is returned.
    static bool FromJson(std::string_view text, AnimationClip& out, std::string& error);
    std::string ToJson() const;

    // The clip's own time for a time in seconds (wrapped or clamped).
    float ClipTime(float seconds) const;
    // The local pose of bones[index] at a time in seconds.
    void Sample(size_t index, float seconds, Vector3& position, Quaternion& rotation) const;
    // Writes the pose at a time onto every bone found by name under `root`
    // (root included, the first match in depth-first order); returns how
    // many bones were found.
    int SampleOnto(SceneObject& root, float seconds) const;
};

// The first object named `name` in `root`'s hierarchy, depth first, root
// included; nullptr when there is none.
SceneObject* FindInHierarchy(SceneObject& root, std::string_view name);

} // namespace Host
