// The box-built humanoid every character wears, authored in code: bones
// named "...bone" under the hips, each with a body, a box collider on
// "RagDolls" and a joint to its parent bone, a box to show it, and a gun
// point in the right hand.
#pragma once

#include "host/math/Math.h"

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace HumanoidTool {

struct JointLimits {
    Host::Vector3 swingAxis{1, 0, 0};
    float twist = 10;  // ± degrees about the bone's length
    float swing1 = 30; // ± about swingAxis
    float swing2 = 20; // ± about the third axis
};

// One bone as it stands, in the character's space (feet at y = 0, facing +z).
struct BoneDef {
    std::string name; // ends with "bone"
    int parent = -1;  // index; -1 for the hips
    Host::Vector3 pivot{0.0f};
    Host::Quaternion rotation = Host::IdentityQuaternion();
    Host::Vector3 boxCenter{0.0f}; // from the pivot, character axes
    Host::Vector3 boxSize{0.1f};   // character axes
    float mass = 1;
    JointLimits limits;
    bool skin = false; // the head and hands show skin, the rest the outfit
};

// The standing rig. The hips lie along their own x axis (towards the head)
// with their y axis towards the back, so a body on its back has its hips'
// up pointing down (face up).
std::vector<BoneDef> StandingRig();

// A bone's local pose under its parent (the character for the hips).
struct LocalPose {
    Host::Vector3 position{0.0f};
    Host::Quaternion rotation = Host::IdentityQuaternion();
};
LocalPose LocalOf(const std::vector<BoneDef>& rig, size_t index);

// The bone objects (nested under the hips) with their behaviours; `colour`
// for the outfit boxes. References are paths from the character's root.
nlohmann::json RigObject(const std::vector<BoneDef>& rig, const Host::Vector4& colour);
// The path of a bone from the character's root ("Hipsbone/Spinebone").
std::string PathOf(const std::vector<BoneDef>& rig, size_t index);

} // namespace HumanoidTool
