// Helpers to author clips in code for the humanoid: poses of the whole rig
// (every bone's local pose), keyed into a clip at chosen times.
#pragma once

#include "HumanoidRig.h"
#include "host/anim/AnimationClip.h"

#include <string>
#include <vector>

namespace HumanoidTool {

using RigPose = std::vector<LocalPose>; // one per bone of the rig, index for index

// Every bone as it stands.
RigPose StandingPose(const std::vector<BoneDef>& rig);
// The standing pose turned as a whole about the hips (`turn`, character
// space) and with the hips put at `hips` (character space).
RigPose TurnedPose(const std::vector<BoneDef>& rig, const Host::Quaternion& turn, const Host::Vector3& hips);
// A pose with one bone's local rotation turned further by `extra` (its own axes).
RigPose Bend(RigPose pose, const std::vector<BoneDef>& rig, const std::string& bone, const Host::Quaternion& extra);

// A clip keying `poses` at `times` (rising, the last one the length).
Host::AnimationClip MakeClip(const std::string& name, const std::vector<BoneDef>& rig,
                             const std::vector<RigPose>& poses, const std::vector<float>& times, bool loop);

// The humanoid's stand-ups: frame 0 lying on the back with the head along
// +z ("StandUpFaceUp") or on the belly with the head along -z
// ("StandUpFaceDown"), kneeling half way, standing at the end.
Host::AnimationClip StandUpFaceUp(const std::vector<BoneDef>& rig, float length);
Host::AnimationClip StandUpFaceDown(const std::vector<BoneDef>& rig, float length);

// The authored moves. Locomotion cycles carry the hips' travel as root
// translation, so a clip moves the body at `speed` m/s along `direction`
// (character axes, horizontal, unit).
struct Gait {
    Host::Vector3 direction{0, 0, 1};
    float speed = 1.75f; // m/s
    float length = 1.0f; // seconds per cycle (two steps)
    float stride = 28;   // degrees each thigh swings
    float knee = 35;     // degrees the swinging knee bends
    float armSwing = 25; // degrees
    float bob = 0.03f;   // metres the hips drop between steps
    float sway = 0;      // degrees the hips roll from side to side
    bool armsUp = false; // arms thrown over the head (panic)
};
Host::AnimationClip Locomotion(const std::string& name, const std::vector<BoneDef>& rig, const Gait& gait);
// Standing, breathing; with `look` the head turns from side to side.
Host::AnimationClip Idle(const std::string& name, const std::vector<BoneDef>& rig, float look);
// The arms holding a gun out (the right hand's; with `twoHands` the left
// one supports it), for the weapon layer.
Host::AnimationClip Aim(const std::string& name, const std::vector<BoneDef>& rig, bool twoHands);
// A shot's recoil from the one-handed aim; fires "SpawnWeaponVfx" at 0.
Host::AnimationClip Shoot(const std::vector<BoneDef>& rig);
// A swing of the right arm from the guard, out and back.
Host::AnimationClip MeleeSwing(const std::vector<BoneDef>& rig);
// Falling: arms and legs flailing.
Host::AnimationClip Fall(const std::vector<BoneDef>& rig);

} // namespace HumanoidTool
