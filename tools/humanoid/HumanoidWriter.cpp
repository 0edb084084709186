// Writes the humanoid characters into content/, authored in code:
//   Characters/Player.json, Characters/Pedestrian.json, Characters/GangMember.json,
//   Characters/GangMarksman.json (the same rig in four colours; the player
//   and the gang armed),
//   their clips (Animation/Clips/: the stand-ups, idles, walks, runs,
//   aims, shot, swing, fall and panic run) and controllers
//   (Animation/Player.json, Pedestrian.json, Gang.json), and the player's wardrobe: the cap and jacket
//   models (Templates/Clothes/) with their cloth configurations
//   (Configs/Clothes/).
// Usage: kestrine_humanoid_writer <content folder>
#include "ClipAuthoring.h"
#include "ControllerAuthoring.h"
#include "HumanoidRig.h"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <stdexcept>

using nlohmann::json;
using namespace HumanoidTool;

namespace {

constexpr float kStandUpLength = 1.5f; // the game's stand-up time

json Behaviour(const std::string& type, json fields = nullptr) {
    json b = {{"type", type}};
    if (!fields.is_null()) b["fields"] = std::move(fields);
    return b;
}

json Link(const std::string& type, json value) { return Behaviour(type, {{"value", std::move(value)}}); }

// A world-space bar over the head: a trailing and a main fill.
json HpBar() {
    auto fill = [](const char* name, json colour) {
        return json{{"name", name},
                    {"behaviours",
                     json::array({Behaviour("RectTransform",
                                            {{"anchorMin", {0, 0}}, {"anchorMax", {1, 1}}, {"sizeDelta", {0, 0}}}),
                                  Behaviour("Image", {{"color", std::move(colour)},
                                                      {"type", "Filled"},
                                                      {"fillMethod", "Horizontal"},
                                                      {"raycastTarget", false}})})}};
    };
    return {{"name", "HP Bar"},
            {"position", {0, 2.1, 0}},
            {"scale", {0.01, 0.01, 0.01}},
            {"behaviours",
             json::array({Behaviour("RectTransform", {{"sizeDelta", {80, 8}}}),
                          Behaviour("Canvas", {{"renderMode", "WorldSpace"}}), Behaviour("CanvasGroup", {{"alpha", 0}}),
                          Behaviour("BurnBar", {{"main", "HP Bar/Fill"}, {"trail", "HP Bar/Trail"}})})},
            {"children", json::array({fill("Trail", {1.0, 0.85, 0.3, 1}), fill("Fill", {0.85, 0.12, 0.12, 1})})}};
}

size_t BoneIndex(const std::vector<BoneDef>& rig, const std::string& name) {
    for (size_t i = 0; i < rig.size(); ++i)
        if (rig[i].name == name) return i;
    throw std::runtime_error("no bone " + name);
}
const BoneDef& Bone(const std::vector<BoneDef>& rig, const std::string& name) { return rig[BoneIndex(rig, name)]; }

// A clothing model worn on a bone: a box around the bone's own, grown by
// `grow` and moved by `shift` (character axes), in the bone's space, since a
// model is attached at its bone's pose. The root carries the slot's tag.
json ClothModel(const std::vector<BoneDef>& rig, const std::string& bone, const std::string& name,
                const std::string& tag, Host::Vector3 grow, Host::Vector3 shift, const Host::Vector4& colour) {
    const BoneDef& b = Bone(rig, bone);
    const Host::Quaternion inverse = glm::inverse(b.rotation);
    const Host::Vector3 center = inverse * (b.boxCenter + shift);
    const Host::Vector3 size = glm::abs(inverse * (b.boxSize + grow));
    json box = {{"name", name + " box"},
                {"position", {center.x, center.y, center.z}},
                {"scale", {size.x, size.y, size.z}},
                {"behaviours",
                 json::array({Behaviour(
                     "MeshRenderer", {{"primitive", "Cube"}, {"color", {colour.x, colour.y, colour.z, colour.w}}})})}};
    return {{"name", name}, {"tag", tag}, {"children", json::array({box})}};
}

// The bones clothes attach to: head, torso, legs and feet.
const char* const kWardrobeBones[] = {"Headbone", "Spinebone", "Hipsbone", "LeftFootbone", "RightFootbone"};

json* FindBone(json& object, const std::string& name) {
    if (object.value("name", "") == name) return &object;
    if (object.contains("children"))
        for (json& child : object["children"])
            if (json* found = FindBone(child, name)) return found;
    return nullptr;
}

// A marksman is a gang member who keeps his post (a roof): a long gun, a
// sphere of its own size and no chase.
// An officer carries the gang's pistol but attacks no side of his own: the
// police systems switch the player on and off as his target.
enum class Kind { Player, Pedestrian, Gang, Marksman, Police };

// The detection sphere of a gun holder, on the layer that meets characters
// and cars only.
json Detection(float radius) {
    return {{"name", "Detection"},
            {"layer", "Triggers"},
            {"behaviours",
             json::array({Behaviour("SphereCollider", {{"isTrigger", true}, {"center", {0, 1, 0}}, {"radius", radius}}),
                          Behaviour("OnTriggerStayChecker", {{"monoEntity", "."}}),
                          Behaviour("OnTriggerExitChecker", {{"monoEntity", "."}})})}};
}

// The ring of the attack radius on the ground, hidden until shown.
json AttackRadius(float radius, json colour) {
    return {{"name", "Attack Radius"},
            {"active", false},
            {"position", {0, 0.05, 0}},
            {"behaviours",
             json::array(
                 {Behaviour("LineRenderer"),
                  Behaviour("RadiusRenderer", {{"radius", radius}, {"width", 0.08}, {"color", std::move(colour)}})})}};
}

// The mark over a chosen target: a small red diamond, hidden until chosen.
json TargetMark() {
    return {{"name", "Target Mark"},
            {"active", false},
            {"position", {0, 2.4, 0}},
            {"euler", {45, 0, 45}},
            {"scale", {0.2, 0.2, 0.2}},
            {"behaviours",
             json::array({Behaviour("MeshRenderer", {{"primitive", "Cube"}, {"color", {1, 0.2, 0.15, 1}}})})}};
}

// What every character template carries; the player adds his own and his
// gun, the gang members their guns, the others their marks as targets.
json Character(const std::string& name, Kind kind, const Host::Vector4& colour) {
    const bool player = kind == Kind::Player;
    const bool marksman = kind == Kind::Marksman;
    const bool police = kind == Kind::Police;
    if (police) kind = Kind::Gang;   // armed and steady like a gang member, on the other side
    if (marksman) kind = Kind::Gang; // a gang member in everything but his gun and sphere
    const std::string gunPoint = PathOf(StandingRig(), BoneIndex(StandingRig(), "RightHandbone")) + "/Gun Point";
    const std::vector<BoneDef> rig = StandingRig();
    json behaviours = json::array();
    behaviours.push_back(player ? Behaviour("MonoEntity") : Behaviour("MonoEntity", {{"autoMake", true}}));
    behaviours.push_back(Behaviour("Animator", {{"controller", player               ? "Animation/Player"
                                                               : kind == Kind::Gang ? "Animation/Gang"
                                                                                    : "Animation/Pedestrian"}}));
    // The clips' events: muzzle effects and ragdolls as entity requests.
    behaviours.push_back(Behaviour("AnimationEventControl", {{"monoEntity", "."}}));
    behaviours.push_back(Behaviour("RootMotionHelper", {{"usePhysics", player}}));
    // Upright: rotation frozen on all three axes. The player's body is
    // dynamic; a pedestrian's is moved by its navigation and root motion,
    // kinematic like the walkers before it, so that walking into a prop
    // does not break it.
    json mainBody = {{"mass", 70}, {"constraints", 112}};
    if (!player) mainBody.update({{"isKinematic", true}, {"useGravity", false}});
    behaviours.push_back(Behaviour("Rigidbody", mainBody));
    behaviours.push_back(Behaviour("CapsuleCollider", {{"center", {0, 0.9, 0}}, {"radius", 0.3}, {"height", 1.8}}));
    behaviours.push_back(Behaviour("ColliderMonoEntity", {{"monoEntity", "."}}));
    behaviours.push_back(Link("AnimControllerLink", {{"animator", "."}}));
    behaviours.push_back(Link("RagDollLink", {{"root", rig[0].name},
                                              {"standUpFaceDownAnimName", "StandUpFaceDown"},
                                              {"standUpFaceUpAnimName", "StandUpFaceUp"},
                                              {"mainBody", "."}}));
    const int health = kind == Kind::Gang ? 60 : 100;
    behaviours.push_back(Link("HealthLink", {{"maxHealth", health}, {"health", health}}));
    if (player) behaviours.push_back(Link("HealthRegenLink", {{"healthPerSecond", 5}}));
    behaviours.push_back(
        Link("HpBarLink", {{"go", "HP Bar"}, {"burnBar", "HP Bar"}, {"canvasGroup", "HP Bar"}, {"showTime", 2}}));
    behaviours.push_back(player               ? Link("HumanLink", json::object())
                         : kind == Kind::Gang ? Link("HumanLink", {{"panicProbability", 0}, {"panicTime", 0}})
                                              : Link("HumanLink", {{"panicProbability", 0.5}, {"panicTime", 5}}));
    behaviours.push_back(Link("FractionLink", {{"fraction", player               ? "Player"
                                                            : police             ? "Police"
                                                            : kind == Kind::Gang ? "Enemies"
                                                                                 : "Undefined"}}));
    behaviours.push_back(Link("AttackableLink", {{"attackOffset", {0, 1.2, 0}}}));
    // A hit flashes the body's own material.
    behaviours.push_back(
        Link("MaterialDamegeEffectLink", {{"Value", 0.85}, {"DelayDuration", 0.08}, {"FadeDuration", 0.25}}));
    json body = RigObject(rig, colour);
    if (player) {
        json parts = json::array();
        for (const char* bone : kWardrobeBones) parts.push_back(PathOf(rig, BoneIndex(rig, bone)));
        behaviours.push_back(Link("ClothingManagerLink", {{"bodyParts", parts}}));
        // The footsteps: the walk and run clips' "PlayClip" events as sounds.
        behaviours.push_back(Behaviour("RegisterSoundObject"));
        behaviours.push_back(
            Behaviour("SoundOnAnimation",
                      {{"animationEvents", json::array({{{"Name", "Footstep"}, {"Event", "player_footstep"}}})}}));
        // The base shirt, replaced by anything worn on the upper body.
        FindBone(body, "Spinebone")
            ->at("children")
            .push_back(ClothModel(rig, "Spinebone", "Shirt", "Clothing", {0.02f, 0.02f, 0.02f}, {0, 0, 0},
                                  {0.95f, 0.95f, 0.92f, 1}));
    }
    json children = json::array({body, HpBar()});
    if (player) {
        behaviours.push_back(Link("GunHolderLink", {{"radiusRenderer", "Attack Radius"},
                                                    {"sphereCollider", "Detection"},
                                                    {"gunParent", gunPoint},
                                                    {"alwaysAttack", {"Enemies"}}}));
        // Bare hands reach as far as the pistol, so a candidate in reach draws it.
        behaviours.push_back(Link("LoadGunLink", {{"gunConfig", "Configs/Guns/Hands"}}));
        children.push_back(Detection(14));
        children.push_back(AttackRadius(12, {1, 0.85, 0.3, 0.8}));
    } else {
        behaviours.push_back(Link("AttackPriorityLink", {{"priority", kind == Kind::Gang ? 1 : 0}}));
        behaviours.push_back(Link("TargetMarkLink", {{"markObject", "Target Mark"}}));
        children.push_back(TargetMark());
        // A voice of its own: a 3D emitter that talks now and then and cries out when hit.
        behaviours.push_back(Behaviour("RegisterSoundObject"));
        behaviours.push_back(Behaviour(
            "NpcSounds",
            {{"npcType",
              {{"group", "sw_npc_type"}, {"switch", kind == Kind::Gang ? "npc_type_man02" : "npc_type_man01"}}}}));
    }
    if (kind == Kind::Gang) {
        json holder = {{"radiusRenderer", "Attack Radius"}, {"sphereCollider", "Detection"}, {"gunParent", gunPoint}};
        if (!police) holder["alwaysAttack"] = {"Player"};
        if (!marksman) holder.update({{"detectRadius", 15}, {"useDetectRadius", true}});
        behaviours.push_back(Link("GunHolderLink", holder));
        behaviours.push_back(
            Link("LoadGunLink", {{"gunConfig", marksman ? "Configs/Guns/GangRifle" : "Configs/Guns/GangPistol"}}));
        if (police) {
            behaviours.push_back(Link("PoliceUnitLink", json::object()));
            behaviours.push_back(Link("PoliceVisorLink", json::object()));
        } else {
            behaviours.push_back(Link("BattleModeLink", {{"alwaysOn", true}}));
        }
        // The gang's sphere is sized to detectRadius when armed; the
        // marksman's reaches from his roof down to the street.
        children.push_back(Detection(marksman ? 16 : 1));
        children.push_back(AttackRadius(marksman ? 14 : 10, police ? json{0.2, 0.4, 1, 0.8} : json{1, 0.3, 0.2, 0.8}));
    }
    return {{"name", name}, {"layer", player ? "Player" : "NPC"}, {"behaviours", behaviours}, {"children", children}};
}

bool Write(const std::filesystem::path& file, const std::string& text) {
    std::error_code ec;
    std::filesystem::create_directories(file.parent_path(), ec);
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << text;
    if (!out) {
        std::cerr << "cannot write " << file << "\n";
        return false;
    }
    std::cout << "wrote " << file.string() << "\n";
    return true;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: kestrine_humanoid_writer <content folder>\n";
        return 2;
    }
    const std::filesystem::path content = argv[1];
    if (!std::filesystem::is_directory(content)) {
        std::cerr << argv[1] << " is not a folder\n";
        return 2;
    }
    const std::vector<BoneDef> rig = StandingRig();
    bool ok = Write(content / "Characters/Player.json",
                    Character("Player", Kind::Player, {0.9f, 0.2f, 0.25f, 1}).dump(2) + "\n");
    ok = Write(content / "Characters/Pedestrian.json",
               Character("Pedestrian", Kind::Pedestrian, {0.25f, 0.45f, 0.75f, 1}).dump(2) + "\n") &&
         ok;
    ok = Write(content / "Characters/GangMember.json",
               Character("Gang Member", Kind::Gang, {0.18f, 0.18f, 0.22f, 1}).dump(2) + "\n") &&
         ok;
    ok = Write(content / "Characters/GangMarksman.json",
               Character("Gang Marksman", Kind::Marksman, {0.3f, 0.12f, 0.35f, 1}).dump(2) + "\n") &&
         ok;
    ok = Write(content / "Characters/Police.json",
               Character("Police Officer", Kind::Police, {0.1f, 0.18f, 0.45f, 1}).dump(2) + "\n") &&
         ok;
    std::vector<Host::AnimationClip> clips = {StandUpFaceUp(rig, kStandUpLength),
                                              StandUpFaceDown(rig, kStandUpLength),
                                              Idle("Idle", rig, 0),
                                              Idle("IdleLook", rig, 35),
                                              Aim("AimOneHand", rig, false),
                                              Aim("AimTwoHands", rig, true),
                                              Shoot(rig),
                                              MeleeSwing(rig),
                                              Fall(rig)};
    const Host::Vector3 forward(0, 0, 1), back(0, 0, -1), left(-1, 0, 0), right(1, 0, 0);
    const Gait walk{forward, kWalkSpeed, 1.0f, 28, 35, 25, 0.03f};
    const Gait run{forward, kRunSpeed, 0.7f, 40, 70, 45, 0.06f};
    auto toward = [](Gait gait, const Host::Vector3& direction, float stride) {
        gait.direction = direction;
        gait.stride = stride;
        return gait;
    };
    Gait sway = walk;
    sway.sway = 6;
    Gait panic = run;
    panic.armsUp = true;
    const std::pair<const char*, Gait> gaits[] = {
        {"Walk", walk},
        {"WalkSway", sway},
        {"Run", run},
        {"WalkBack", toward(walk, back, 22)},
        {"RunBack", toward(run, back, 30)},
        {"StrafeLeft", toward(walk, left, 16)},
        {"RunLeft", toward(run, left, 22)},
        {"StrafeRight", toward(walk, right, 16)},
        {"RunRight", toward(run, right, 22)},
        {"PanicRun", panic},
    };
    for (const auto& [name, gait] : gaits) clips.push_back(Locomotion(name, rig, gait));
    for (const Host::AnimationClip& clip : clips)
        ok = Write(content / ("Animation/Clips/" + clip.name + ".json"), clip.ToJson()) && ok;
    ok = Write(content / "Animation/Player.json", PlayerController().dump(1) + "\n") && ok;
    ok = Write(content / "Animation/Pedestrian.json", PedestrianController().dump(1) + "\n") && ok;
    ok = Write(content / "Animation/Gang.json", GangController().dump(1) + "\n") && ok;
    // A cap over the head (worn over the base layer) and a jacket for the torso.
    ok = Write(content / "Templates/Clothes/Cap.json",
               ClothModel(rig, "Headbone", "Cap", "SecondClothing", {0.03f, -0.19f, 0.05f}, {0, 0.12f, 0.01f},
                          {0.15f, 0.35f, 0.8f, 1})
                       .dump(2) +
                   "\n") &&
         ok;
    ok = Write(content / "Templates/Clothes/Jacket.json",
               ClothModel(rig, "Spinebone", "Jacket", "Clothing", {0.05f, 0.04f, 0.05f}, {0, 0, 0},
                          {0.2f, 0.22f, 0.2f, 1})
                       .dump(2) +
                   "\n") &&
         ok;
    const auto cloth = [](const char* type, const char* bone, const char* model) {
        return json{{"clothType", type}, {"parts", json::array({{{"bodyPartName", bone}, {"model", model}}})}}.dump(2) +
               "\n";
    };
    ok = Write(content / "Configs/Clothes/Cap.json", cloth("Headwear", "Headbone", "Templates/Clothes/Cap")) && ok;
    ok = Write(content / "Configs/Clothes/Jacket.json", cloth("UpperBody", "Spinebone", "Templates/Clothes/Jacket")) &&
         ok;
    return ok ? 0 : 1;
}
