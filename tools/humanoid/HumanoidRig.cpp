/*
 * Builds the standing humanoid as a flat list of bones in character space, then turns that list
 * into nested JSON objects. StandingRig lists each parent before its children, and the other
 * functions find a parent through its index. RigObject asks LocalOf for each bone's pose under its
 * parent and PathOf for the joint's reference to the parent body, then folds the list into one
 * tree under the hips. Nothing is shared between calls, so the same rig can be passed to each
 * function in turn.
 */
#include "HumanoidRig.h"

#include <cmath>

namespace HumanoidTool {

using Host::Quaternion;
using Host::Vector3;
using nlohmann::json;

namespace {

json Vec(const Vector3& v) { return json::array({v.x, v.y, v.z}); }
json Quat(const Quaternion& q) { return json::array({q.x, q.y, q.z, q.w}); }

// glm takes these three vectors as columns, the images of local x, y and z. The third is the cross
// product of the first two, which makes this a pure rotation; flipping one sign alone would mirror
// it and quat_cast would give a wrong result.
Quaternion HipsRotation() {
    // x up (towards the head), y back, z left.
    return glm::quat_cast(glm::mat3(Vector3(0, 1, 0), Vector3(0, 0, -1), Vector3(-1, 0, 0)));
}

// Cuts four characters without checking them, so the name must end in "bone": "Headbone" gives
// "Head".
std::string Stem(const std::string& bone) { return bone.substr(0, bone.size() - 4); }

} // namespace

// Pivots and boxes are in character axes, not relative to the parent. The hips must stay first and
// each parent must precede its children, since RigObject's nesting depends on that order.
std::vector<BoneDef> StandingRig() {
    std::vector<BoneDef> rig;
    // Returns the new bone's index for its children to store. An index stays valid as the vector
    // grows, where a pointer might not.
    auto add = [&](BoneDef bone) {
        rig.push_back(std::move(bone));
        return static_cast<int>(rig.size()) - 1;
    };
    // The default limits go unused here: a bone without a parent gets no joint.
    BoneDef hips{"Hipsbone", -1, {0, 1.0f, 0}, HipsRotation(), {0, 0, 0}, {0.34f, 0.22f, 0.2f}, 12, {}, false};
    const int h = add(hips);
    // The box spans y 1.11 to 1.51 (pivot plus 0.2, give or take 0.2), ending just below the
    // head's pivot at 1.52.
    const int spine = add({"Spinebone",
                           h,
                           {0, 1.11f, 0},
                           Host::IdentityQuaternion(),
                           {0, 0.2f, 0},
                           {0.38f, 0.4f, 0.22f},
                           15,
                           {{1, 0, 0}, 15, 30, 20},
                           false});
    add({"Headbone",
         spine,
         {0, 1.52f, 0},
         Host::IdentityQuaternion(),
         {0, 0.13f, 0},
         {0.24f, 0.26f, 0.24f},
         5,
         {{1, 0, 0}, 40, 40, 25},
         true});
    // Side -1 is the left, at x = -0.26. The arm's inner face is then at 0.205 from the middle and
    // the torso's side at 0.19, which leaves a small gap.
    for (int side : {-1, 1}) {
        const std::string prefix = side < 0 ? "Left" : "Right";
        const float x = 0.26f * static_cast<float>(side);
        const int upper = add({prefix + "Armbone",
                               spine,
                               {x, 1.47f, 0},
                               Host::IdentityQuaternion(),
                               {0, -0.14f, 0},
                               {0.11f, 0.3f, 0.11f},
                               2.5f,
                               {{1, 0, 0}, 30, 80, 70},
                               false});
        const int fore = add({prefix + "ForeArmbone",
                              upper,
                              {x, 1.17f, 0},
                              Host::IdentityQuaternion(),
                              {0, -0.12f, 0},
                              {0.1f, 0.26f, 0.1f},
                              1.5f,
                              {{1, 0, 0}, 20, 70, 5},
                              false});
        add({prefix + "Handbone",
             fore,
             {x, 0.92f, 0},
             Host::IdentityQuaternion(),
             {0, -0.06f, 0.01f},
             {0.08f, 0.12f, 0.1f},
             0.5f,
             {{1, 0, 0}, 20, 40, 20},
             true});
    }
    // The leg boxes meet end to end: thigh 0.92 to 0.48, shin 0.48 to 0.08, foot 0.08 to 0.
    // Changing one length means moving the pivots below it, or the soles leave the ground.
    for (int side : {-1, 1}) {
        const std::string prefix = side < 0 ? "Left" : "Right";
        const float x = 0.1f * static_cast<float>(side);
        const int upLeg = add({prefix + "UpLegbone",
                               h,
                               {x, 0.92f, 0},
                               Host::IdentityQuaternion(),
                               {0, -0.22f, 0},
                               {0.16f, 0.44f, 0.16f},
                               8,
                               {{1, 0, 0}, 15, 60, 25},
                               false});
        const int leg = add({prefix + "Legbone",
                             upLeg,
                             {x, 0.48f, 0},
                             Host::IdentityQuaternion(),
                             {0, -0.2f, 0},
                             {0.13f, 0.4f, 0.13f},
                             4,
                             {{1, 0, 0}, 5, 70, 5},
                             false});
        add({prefix + "Footbone",
             leg,
             {x, 0.08f, 0},
             Host::IdentityQuaternion(),
             {0, -0.04f, 0.05f},
             {0.12f, 0.08f, 0.24f},
             1,
             {{1, 0, 0}, 5, 30, 10},
             false});
    }
    return rig;
}

// Turns the offset between pivots into the parent's axes. The spine sits 0.11 above the hips,
// whose x points up, so its local position is (0.11, 0, 0).
LocalPose LocalOf(const std::vector<BoneDef>& rig, size_t index) {
    const BoneDef& bone = rig[index];
    if (bone.parent < 0) return {bone.pivot, bone.rotation};
    const BoneDef& parent = rig[static_cast<size_t>(bone.parent)];
    const Quaternion inverse = glm::inverse(parent.rotation);
    return {inverse * (bone.pivot - parent.pivot), glm::normalize(inverse * bone.rotation)};
}

// Climbs to the root by recursion, which ends because parents have lower indices. The names must
// match those RigObject writes, or the paths lead nowhere.
std::string PathOf(const std::vector<BoneDef>& rig, size_t index) {
    const BoneDef& bone = rig[index];
    return bone.parent < 0 ? bone.name : PathOf(rig, static_cast<size_t>(bone.parent)) + "/" + bone.name;
}

// Builds each bone on its own first, then nests them. The rig must hold at least the root bone.
json RigObject(const std::vector<BoneDef>& rig, const Host::Vector4& colour) {
    const Host::Vector4 skin(0.93f, 0.76f, 0.62f, 1.0f);
    std::vector<json> objects(rig.size());
    for (size_t i = 0; i < rig.size(); ++i) {
        const BoneDef& bone = rig[i];
        const LocalPose local = LocalOf(rig, i);
        const Quaternion inverse = glm::inverse(bone.rotation);
        const Vector3 center = inverse * bone.boxCenter;
        // Rotation can make extents negative, hence the abs: the hips' (0.34, 0.22, 0.2) becomes
        // (0.22, 0.2, 0.34). This holds only while bones are turned by right angles; an oblique
        // one would get a wrong size.
        const Vector3 size = glm::abs(inverse * bone.boxSize);
        const Host::Vector4 c = bone.skin ? skin : colour;
        json behaviours = json::array();
        behaviours.push_back(
            {{"type", "Rigidbody"},
             {"fields", {{"mass", bone.mass}, {"isKinematic", true}, {"drag", 0.2}, {"angularDrag", 3}}}});
        behaviours.push_back({{"type", "BoxCollider"}, {"fields", {{"center", Vec(center)}, {"size", Vec(size)}}}});
        if (bone.parent >= 0) {
            // The twist runs along the bone (the character's up, standing).
            const Vector3 axis = inverse * Vector3(0, 1, 0);
            const Vector3 swing = inverse * bone.limits.swingAxis;
            // The zero anchor puts the joint at the bone's own pivot. Twist is written as a
            // symmetric pair, so 15 gives -15 to 15.
            behaviours.push_back({{"type", "CharacterJoint"},
                                  {"fields",
                                   {{"connectedBody", PathOf(rig, static_cast<size_t>(bone.parent))},
                                    {"anchor", Vec(Vector3(0.0f))},
                                    {"axis", Vec(axis)},
                                    {"swingAxis", Vec(swing)},
                                    {"lowTwistLimit", -bone.limits.twist},
                                    {"highTwistLimit", bone.limits.twist},
                                    {"swing1Limit", bone.limits.swing1},
                                    {"swing2Limit", bone.limits.swing2}}}});
        }
        // The visible box is a child with its own scale; scaling the bone itself would stretch the
        // bones nested under it.
        json box = {
            {"name", Stem(bone.name) + " box"},
            {"position", Vec(center)},
            {"scale", Vec(size)},
            {"behaviours", json::array({{{"type", "MeshRenderer"},
                                         {"fields", {{"primitive", "Cube"}, {"color", {c.x, c.y, c.z, c.w}}}}}})}};
        json children = json::array({box});
        if (bone.name == "RightHandbone")
            children.push_back({{"name", "Gun Point"}, {"position", Vec(inverse * Vector3(0, -0.08f, 0.04f))}});
        // The child bones are still absent here; only the box and, on the right hand, the gun
        // point are in place.
        objects[i] = {{"name", bone.name},
                      {"layer", "RagDolls"},
                      {"position", Vec(local.position)},
                      {"rotation", Quat(local.rotation)},
                      {"behaviours", behaviours},
                      {"children", children}};
    }
    // Nest from the last bone up: each parent comes before its children.
    for (size_t i = rig.size(); i-- > 1;) objects[static_cast<size_t>(rig[i].parent)]["children"].push_back(objects[i]);
    // push_back copies, so a bone must be complete before it joins its parent. Going from the last
    // index down to 1 ensures that: the hand enters the forearm before the forearm enters the arm.
    // Index 0 is skipped, as its parent is -1.
    return objects[0];
}

} // namespace HumanoidTool
