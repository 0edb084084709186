/*
 * Builds animation clips for the humanoid from poses computed in code. A clip starts from the
 * standing pose, has single bones turned by name, and is keyed by MakeClip at the chosen times.
 * Bone 0 is treated as the hips, and poses, rig and clip tracks all share the rig's order. Cyclic
 * moves sample a sine over one period and repeat the first phase at the end, so that the loop
 * closes.
 */
#include "ClipAuthoring.h"

#include <cmath>

namespace HumanoidTool {

using Host::Quaternion;
using Host::Vector3;

namespace {

constexpr float kLyingHipsHeight = 0.11f; // half the hips' depth

// Builds the rotation that takes the x, y and z axes to the given columns. They must be
// perpendicular unit vectors forming a right-handed set, or the matrix is no rotation.
Quaternion FromColumns(const Vector3& x, const Vector3& y, const Vector3& z) {
    return glm::normalize(glm::quat_cast(glm::mat3(x, y, z)));
}

} // namespace

RigPose StandingPose(const std::vector<BoneDef>& rig) {
    RigPose pose;
    for (size_t i = 0; i < rig.size(); ++i) pose.push_back(LocalOf(rig, i));
    return pose;
}

RigPose TurnedPose(const std::vector<BoneDef>& rig, const Quaternion& turn, const Vector3& hips) {
    RigPose pose = StandingPose(rig);
    // Needs a rig with at least one bone. Only bone 0 changes; the other poses are local to their
    // parents.
    pose[0].position = hips;
    // Multiplying on the left turns in the space outside the bone, whereas Bend multiplies on the
    // right to turn about the bone's own axes.
    pose[0].rotation = glm::normalize(turn * pose[0].rotation);
    return pose;
}

RigPose Bend(RigPose pose, const std::vector<BoneDef>& rig, const std::string& bone, const Quaternion& extra) {
    // A name not in the rig leaves the pose as it was, with no error. Repeated bends of one bone
    // add up, each about the axes left by the one before.
    for (size_t i = 0; i < rig.size(); ++i)
        if (rig[i].name == bone) pose[i].rotation = glm::normalize(pose[i].rotation * extra);
    return pose;
}

Host::AnimationClip MakeClip(const std::string& name, const std::vector<BoneDef>& rig,
                             const std::vector<RigPose>& poses, const std::vector<float>& times, bool loop) {
    Host::AnimationClip clip;
    clip.name = name;
    // `times` must not be empty and needs an entry for every pose; neither is checked.
    clip.length = times.back();
    clip.loop = loop;
    // Regroups the data from one pose per time to one track per bone, so each track has a key for
    // every pose, even if the bone never moves.
    for (size_t b = 0; b < rig.size(); ++b) {
        Host::ClipBone bone;
        bone.bone = rig[b].name;
        for (size_t k = 0; k < poses.size(); ++k)
            bone.keys.push_back({times[k], poses[k][b].position, poses[k][b].rotation});
        clip.bones.push_back(std::move(bone));
    }
    return clip;
}

namespace {

// Half way up: kneeling on one knee, the body upright.
RigPose Kneeling(const std::vector<BoneDef>& rig, float facing) {
    // The hips come down to 0.55. All four leg bends share the x axis, so if the bones rest
    // unturned they add up along each leg: the left shin ends at -80 + 85 = 5 degrees, the right
    // at -10 + 95 = 85.
    RigPose pose = TurnedPose(rig, Host::AngleAxis(facing, Vector3(0, 1, 0)), Vector3(0, 0.55f, 0));
    pose = Bend(pose, rig, "LeftUpLegbone", Host::AngleAxis(-80, Vector3(1, 0, 0)));
    pose = Bend(pose, rig, "LeftLegbone", Host::AngleAxis(85, Vector3(1, 0, 0)));
    pose = Bend(pose, rig, "RightUpLegbone", Host::AngleAxis(-10, Vector3(1, 0, 0)));
    pose = Bend(pose, rig, "RightLegbone", Host::AngleAxis(95, Vector3(1, 0, 0)));
    return pose;
}

} // namespace

Host::AnimationClip StandUpFaceUp(const std::vector<BoneDef>& rig, float length) {
    // On the back: the head along +z, the chest up, right and left swapped.
    const Quaternion lying = FromColumns(Vector3(-1, 0, 0), Vector3(0, 0, 1), Vector3(0, 1, 0));
    // The turned hips carry the whole body, so no other bone needs a lying pose of its own.
    const RigPose start = TurnedPose(rig, lying, Vector3(0, kLyingHipsHeight, 0));
    return MakeClip("StandUpFaceUp", rig, {start, Kneeling(rig, 0), StandingPose(rig)}, {0, length * 0.5f, length},
                    false);
}

Host::AnimationClip StandUpFaceDown(const std::vector<BoneDef>& rig, float length) {
    // On the belly: the head along -z, the chest down.
    const Quaternion lying = FromColumns(Vector3(-1, 0, 0), Vector3(0, 0, -1), Vector3(0, -1, 0));
    // Differs from the face-up start only in the turn. x is flipped there too, which keeps the
    // three columns right-handed.
    const RigPose start = TurnedPose(rig, lying, Vector3(0, kLyingHipsHeight, 0));
    return MakeClip("StandUpFaceDown", rig, {start, Kneeling(rig, 0), StandingPose(rig)}, {0, length * 0.5f, length},
                    false);
}

namespace {

constexpr float kPi = 3.14159265f;
const Vector3 kRight(1, 0, 0);
const Vector3 kUp(0, 1, 0);
const Vector3 kForward(0, 0, 1);

RigPose Turn(RigPose pose, const std::vector<BoneDef>& rig, const std::string& bone, float degrees,
             const Vector3& axis) {
    return Bend(std::move(pose), rig, bone, Host::AngleAxis(degrees, axis));
}

RigPose AimArms(RigPose pose, const std::vector<BoneDef>& rig, bool twoHands, float recoil) {
    // Recoil lifts the arm further along the aiming turn: at 14 the upper arm goes from -88 to
    // -102 degrees and the forearm to -8.4.
    pose = Turn(pose, rig, "RightArmbone", -88 - recoil, kRight);
    pose = Turn(pose, rig, "RightForeArmbone", -recoil * 0.6f, kRight);
    if (twoHands) {
        // The pitch acts first and the yaw of 28 degrees second; swapping the factors would point
        // the arm elsewhere.
        pose = Bend(pose, rig, "LeftArmbone", Host::AngleAxis(28, kUp) * Host::AngleAxis(-78, kRight));
        pose = Turn(pose, rig, "LeftForeArmbone", -25, kRight);
    }
    return pose;
}

} // namespace

Host::AnimationClip Locomotion(const std::string& name, const std::vector<BoneDef>& rig, const Gait& gait) {
    constexpr int kSteps = 8;
    // Legs swing about the axis across the direction of travel.
    const Vector3 across(gait.direction.z, 0, -gait.direction.x);
    const bool sideways = std::fabs(gait.direction.x) > 0.5f;
    std::vector<RigPose> poses;
    std::vector<float> times;
    // Nine keys for eight steps: the last has the phase of the first, but its hips are a full
    // cycle further on.
    for (int k = 0; k <= kSteps; ++k) {
        const float phase = 2 * kPi * static_cast<float>(k) / kSteps;
        const float t = gait.length * static_cast<float>(k) / kSteps;
        const float s = std::sin(phase);
        // The travel lies in the hips' keys: at 1.75 m/s and 1 s per cycle they end 1.75 m from
        // the start.
        Vector3 hips = rig[0].pivot + gait.direction * (gait.speed * t);
        // Doubling the phase dips the hips twice a cycle, by the full bob at k = 2 and 6, when the
        // legs are furthest apart.
        hips.y -= gait.bob * 0.5f * (1 - std::cos(2 * phase));
        RigPose pose = StandingPose(rig);
        pose[0].position = hips;
        if (gait.sway != 0)
            pose[0].rotation = glm::normalize(Host::AngleAxis(gait.sway * s, kForward) * pose[0].rotation);
        // The thighs always get opposite angles, and below each arm swings against the leg of its
        // own side.
        pose = Turn(pose, rig, "LeftUpLegbone", -gait.stride * s, across);
        pose = Turn(pose, rig, "RightUpLegbone", gait.stride * s, across);
        // The leg coming forward lifts its foot.
        pose = Turn(pose, rig, "LeftLegbone", gait.knee * std::max(0.0f, std::cos(phase - kPi * 0.5f)), kRight);
        // The shifted cosine equals minus the sine, so this knee bends in the half cycle in which
        // the left one is straight.
        pose = Turn(pose, rig, "RightLegbone", gait.knee * std::max(0.0f, std::cos(phase + kPi * 0.5f)), kRight);
        if (gait.armsUp) {
            pose = Turn(pose, rig, "LeftArmbone", -160 + 15 * s, kRight);
            pose = Turn(pose, rig, "RightArmbone", -160 - 15 * s, kRight);
            pose = Turn(pose, rig, "LeftForeArmbone", -30, kRight);
            pose = Turn(pose, rig, "RightForeArmbone", -30, kRight);
        } else if (!sideways) {
            pose = Turn(pose, rig, "LeftArmbone", gait.armSwing * s, kRight);
            pose = Turn(pose, rig, "RightArmbone", -gait.armSwing * s, kRight);
            pose = Turn(pose, rig, "LeftForeArmbone", -15, kRight);
            pose = Turn(pose, rig, "RightForeArmbone", -15, kRight);
        }
        poses.push_back(std::move(pose));
        times.push_back(t);
    }
    Host::AnimationClip clip = MakeClip(name, rig, poses, times, true);
    // Names the hips as the root. Tracks follow the rig's order, so bone 0 of the rig is track 0.
    clip.rootBone = 0;
    return clip;
}

Host::AnimationClip Idle(const std::string& name, const std::vector<BoneDef>& rig, float look) {
    std::vector<RigPose> poses;
    std::vector<float> times;
    constexpr float kLength = 2.4f;
    for (int k = 0; k <= 4; ++k) {
        // Takes the values 0, 1, 0, -1, 0, so spine and head lean one way, then the other, and end
        // where they began.
        const float s = std::sin(2 * kPi * static_cast<float>(k) / 4);
        RigPose pose = StandingPose(rig);
        pose = Turn(pose, rig, "Spinebone", 2 * s, kRight);
        pose = Turn(pose, rig, "Headbone", look * s, kUp);
        pose = Turn(pose, rig, "LeftArmbone", -4, kForward);
        pose = Turn(pose, rig, "RightArmbone", 4, kForward);
        poses.push_back(std::move(pose));
        times.push_back(kLength * static_cast<float>(k) / 4);
    }
    return MakeClip(name, rig, poses, times, true);
}

Host::AnimationClip Aim(const std::string& name, const std::vector<BoneDef>& rig, bool twoHands) {
    const RigPose pose = AimArms(StandingPose(rig), rig, twoHands, 0);
    // The same pose twice holds it still while giving the clip a length of one second.
    return MakeClip(name, rig, {pose, pose}, {0, 1}, true);
}

Host::AnimationClip Shoot(const std::vector<BoneDef>& rig) {
    const RigPose aim = AimArms(StandingPose(rig), rig, false, 0);
    const RigPose kick = AimArms(StandingPose(rig), rig, false, 14);
    // Starts and ends on the one-handed aim, so it joins that pose at both ends. The kick takes
    // 0.06 s and the recovery 0.24 s.
    Host::AnimationClip clip = MakeClip("Shoot", rig, {aim, kick, aim}, {0, 0.06f, 0.3f}, false);
    Host::AnimationEvent muzzle;
    muzzle.functionName = "SpawnWeaponVfx";
    clip.events.push_back(muzzle);
    return clip;
}

Host::AnimationClip MeleeSwing(const std::vector<BoneDef>& rig) {
    // Both angles are measured from the standing pose, not from the previous key.
    auto arm = [&](float upper, float fore) {
        RigPose pose = StandingPose(rig);
        pose = Turn(pose, rig, "RightArmbone", upper, kRight);
        return Turn(pose, rig, "RightForeArmbone", fore, kRight);
    };
    const RigPose guard = arm(-50, -80);
    // The arm rises to -140, comes down to -85 with the elbow straight, and returns to the guard
    // it left.
    return MakeClip("MeleeSwing", rig, {guard, arm(-140, -60), arm(-85, 0), guard}, {0, 0.15f, 0.3f, 0.55f}, false);
}

Host::AnimationClip Fall(const std::vector<BoneDef>& rig) {
    std::vector<RigPose> poses;
    std::vector<float> times;
    constexpr float kLength = 0.8f;
    for (int k = 0; k <= 4; ++k) {
        const float s = std::sin(2 * kPi * static_cast<float>(k) / 4);
        RigPose pose = StandingPose(rig);
        // Both arms get the same +35 * s, so they are not mirrored: at s = 1 they stand at -95 and
        // 165 degrees.
        pose = Turn(pose, rig, "LeftArmbone", -130 + 35 * s, kForward);
        pose = Turn(pose, rig, "RightArmbone", 130 + 35 * s, kForward);
        pose = Turn(pose, rig, "LeftUpLegbone", -30 * s, kRight);
        pose = Turn(pose, rig, "RightUpLegbone", 30 * s, kRight);
        pose = Turn(pose, rig, "LeftLegbone", 40, kRight);
        pose = Turn(pose, rig, "RightLegbone", 40, kRight);
        poses.push_back(std::move(pose));
        times.push_back(kLength * static_cast<float>(k) / 4);
    }
    return MakeClip("Fall", rig, poses, times, true);
}

} // namespace HumanoidTool
