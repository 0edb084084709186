#include "ClipAuthoring.h"

namespace HumanoidTool {

using Host::Quaternion;
using Host::Vector3;

namespace {

constexpr float kLyingHipsHeight = 0.11f; // half the hips' depth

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
    pose[0].position = hips;
    pose[0].rotation = glm::normalize(turn * pose[0].rotation);
    return pose;
}

RigPose Bend(RigPose pose, const std::vector<BoneDef>& rig, const std::string& bone, const Quaternion& extra) {
    for (size_t i = 0; i < rig.size(); ++i)
        if (rig[i].name == bone) pose[i].rotation = glm::normalize(pose[i].rotation * extra);
    return pose;
}

Host::AnimationClip MakeClip(const std::string& name, const std::vector<BoneDef>& rig,
                             const std::vector<RigPose>& poses, const std::vector<float>& times, bool loop) {
    Host::AnimationClip clip;
    clip.name = name;
    clip.length = times.back();
    clip.loop = loop;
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
    const RigPose start = TurnedPose(rig, lying, Vector3(0, kLyingHipsHeight, 0));
    return MakeClip("StandUpFaceUp", rig, {start, Kneeling(rig, 0), StandingPose(rig)}, {0, length * 0.5f, length},
                    false);
}

Host::AnimationClip StandUpFaceDown(const std::vector<BoneDef>& rig, float length) {
    // On the belly: the head along -z, the chest down.
    const Quaternion lying = FromColumns(Vector3(-1, 0, 0), Vector3(0, 0, -1), Vector3(0, -1, 0));
    const RigPose start = TurnedPose(rig, lying, Vector3(0, kLyingHipsHeight, 0));
    return MakeClip("StandUpFaceDown", rig, {start, Kneeling(rig, 0), StandingPose(rig)}, {0, length * 0.5f, length},
                    false);
}

} // namespace HumanoidTool
