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

} // namespace HumanoidTool
