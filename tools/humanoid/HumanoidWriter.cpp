// Writes the humanoid characters into content/, authored in code:
//   Characters/Player.json, Characters/Pedestrian.json (the same rig in two
//   colours) and the stand-up clips Animation/Clips/StandUpFaceUp.json and
//   StandUpFaceDown.json.
// Usage: kestrine_humanoid_writer <content folder>
#include "ClipAuthoring.h"
#include "HumanoidRig.h"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <iostream>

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

// What every character template carries; `player` adds his own.
json Character(const std::string& name, bool player, const Host::Vector4& colour) {
    const std::vector<BoneDef> rig = StandingRig();
    json behaviours = json::array();
    behaviours.push_back(player ? Behaviour("MonoEntity") : Behaviour("MonoEntity", {{"autoMake", true}}));
    behaviours.push_back(Behaviour("Animator", {{"controller", player ? "Animation/Player" : "Animation/Pedestrian"}}));
    behaviours.push_back(Behaviour("RootMotionHelper", {{"usePhysics", player}}));
    // Dynamic, upright: rotation frozen on all three axes.
    behaviours.push_back(Behaviour("Rigidbody", {{"mass", 70}, {"constraints", 112}}));
    behaviours.push_back(Behaviour("CapsuleCollider", {{"center", {0, 0.9, 0}}, {"radius", 0.3}, {"height", 1.8}}));
    behaviours.push_back(Behaviour("ColliderMonoEntity", {{"monoEntity", "."}}));
    behaviours.push_back(Link("AnimControllerLink", {{"animator", "."}}));
    behaviours.push_back(Link("RagDollLink", {{"root", rig[0].name},
                                              {"standUpFaceDownAnimName", "StandUpFaceDown"},
                                              {"standUpFaceUpAnimName", "StandUpFaceUp"},
                                              {"mainBody", "."}}));
    behaviours.push_back(Link("HealthLink", {{"maxHealth", 100}, {"health", 100}}));
    if (player) behaviours.push_back(Link("HealthRegenLink", {{"healthPerSecond", 5}}));
    behaviours.push_back(
        Link("HpBarLink", {{"go", "HP Bar"}, {"burnBar", "HP Bar"}, {"canvasGroup", "HP Bar"}, {"showTime", 2}}));
    behaviours.push_back(player ? Link("HumanLink", json::object())
                                : Link("HumanLink", {{"panicProbability", 0.5}, {"panicTime", 5}}));
    behaviours.push_back(Link("FractionLink", {{"fraction", player ? "Player" : "Undefined"}}));
    return {{"name", name},
            {"layer", player ? "Player" : "NPC"},
            {"behaviours", behaviours},
            {"children", json::array({RigObject(rig, colour), HpBar()})}};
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
    bool ok =
        Write(content / "Characters/Player.json", Character("Player", true, {0.9f, 0.2f, 0.25f, 1}).dump(2) + "\n");
    ok = Write(content / "Characters/Pedestrian.json",
               Character("Pedestrian", false, {0.25f, 0.45f, 0.75f, 1}).dump(2) + "\n") &&
         ok;
    ok = Write(content / "Animation/Clips/StandUpFaceUp.json", StandUpFaceUp(rig, kStandUpLength).ToJson()) && ok;
    ok = Write(content / "Animation/Clips/StandUpFaceDown.json", StandUpFaceDown(rig, kStandUpLength).ToJson()) && ok;
    return ok ? 0 : 1;
}
