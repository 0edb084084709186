/*
 * Describes the animation controllers of the player, the pedestrians and the gang as JSON. Small
 * helpers build parameters, conditions, transitions and blend trees, and each controller joins
 * them into layers of states. All three share the stand-up states, and the player and gang also
 * share a weapon layer over the arms. States, clips and parameters are tied together by name
 * alone, so a controller must declare each parameter that its shared parts use.
 */
#include "ControllerAuthoring.h"

#include <string>
#include <vector>

namespace HumanoidTool {

using nlohmann::json;

namespace {

constexpr float kUnitSpeed = 10; // GameConfig.unitSpeed: the player's full stick

json Parameter(const char* name, const char* type) { return {{"name", name}, {"type", type}}; }

// A threshold of 0 is left out of the JSON, so a comparison with 0 would be written without its
// number. The bounds used here are all other values.
json Condition(const char* parameter, const char* mode, float threshold = 0) {
    json c = {{"parameter", parameter}, {"mode", mode}};
    if (threshold != 0) c["threshold"] = threshold;
    return c;
}

// A negative exitTime means the transition has none. With an empty condition list, the exit time
// alone decides when it is taken.
json Transition(const char* from, const char* to, float duration, json conditions, float exitTime = -1) {
    json t = {{"from", from}, {"to", to}, {"conditions", std::move(conditions)}};
    // A duration of 0 is left out too; the jumps into the stand-ups rely on this.
    if (duration > 0) t["duration"] = duration;
    if (exitTime >= 0) {
        t["hasExitTime"] = true;
        t["exitTime"] = exitTime;
    }
    return t;
}

// A child of a 1D blend is placed by one threshold, a child of a 2D blend by a position. The two
// forms must match the type of the blend they go into.
json Clip(const char* clip, float threshold) { return {{"clip", clip}, {"threshold", threshold}}; }
json Clip2(const char* clip, float x, float y) { return {{"clip", clip}, {"position", {x, y}}}; }
json Blend1D(const char* parameter, json children) {
    return {{"type", "1D"}, {"parameter", parameter}, {"children", std::move(children)}};
}

// The stand-ups after a ragdoll: played at once (the ragdoll matches the
// clip's first pose), then back to `back`.
void StandUps(json& states, json& transitions, const char* back) {
    // Adds to the caller's arrays, so it must run before they are moved into the result. State and
    // clip share a name, which must be that of the authored clip.
    for (const char* name : {"StandUpFaceUp", "StandUpFaceDown"}) {
        states.push_back({{"name", name}, {"clip", name}, {"loop", false}, {"rootMotion", false}});
        // No condition: the way back opens when the clip has played once.
        transitions.push_back(Transition(name, back, 0.2f, json::array(), 1.0f));
    }
    // Both entries need the "StandUp" trigger and differ only in "FaceUp", so at most one can
    // apply. They start from "Any", so a stand-up can interrupt whatever state is playing.
    transitions.push_back(
        Transition("Any", "StandUpFaceUp", 0, json::array({Condition("StandUp", "If"), Condition("FaceUp", "If")})));
    transitions.push_back(Transition("Any", "StandUpFaceDown", 0,
                                     json::array({Condition("StandUp", "If"), Condition("FaceUp", "IfNot")})));
}

// The arms by "WeaponType" (EmptyHands 0, MeleeWeapon 1, one-handed 2,
// two-handed 3 and up), weighted by "WeaponActivity" (how far the gun is
// raised); "Attack" fires a shot or a swing.
json WeaponLayer() {
    const json mask = {"LeftArmbone",  "LeftForeArmbone",  "LeftHandbone",
                       "RightArmbone", "RightForeArmbone", "RightHandbone"};
    // "Fists" and "OneHand" show the same clip but stay separate states, because an attack leads
    // from one to a swing and from the other to a shot. json::array keeps the list an array
    // whatever its entries look like.
    json states = json::array({{{"name", "EmptyHands"}, {"rootMotion", false}},
                               {{"name", "Fists"}, {"clip", "AimOneHand"}, {"rootMotion", false}},
                               {{"name", "OneHand"}, {"clip", "AimOneHand"}, {"rootMotion", false}},
                               {{"name", "TwoHands"}, {"clip", "AimTwoHands"}, {"rootMotion", false}},
                               {{"name", "Shoot"}, {"clip", "Shoot"}, {"loop", false}, {"rootMotion", false}},
                               {{"name", "Swing"}, {"clip", "MeleeSwing"}, {"loop", false}, {"rootMotion", false}}});
    // Ties a holding state to its band of "WeaponType".
    struct Kind {
        const char* state;
        float low, high; // "WeaponType" between them
    };
    // The bands meet half way between whole numbers, so a whole type falls well inside one: 2 lies
    // between 1.5 and 2.5 and gives "OneHand". The outer bounds, -1 and 99, are there to take in
    // type 0 and all types from 3 up.
    const Kind kinds[] = {
        {"EmptyHands", -1, 0.5f}, {"Fists", 0.5f, 1.5f}, {"OneHand", 1.5f, 2.5f}, {"TwoHands", 2.5f, 99}};
    json transitions = json::array();
    // Links every state to each of the others, 4 * 3 = 12 transitions, so a weapon change goes
    // straight to the new arms. Comparing the name pointers is enough, since both come from the
    // same table.
    for (const Kind& from : kinds)
        for (const Kind& to : kinds)
            if (from.state != to.state)
                transitions.push_back(Transition(from.state, to.state, 0.15f,
                                                 json::array({Condition("WeaponType", "Greater", to.low),
                                                              Condition("WeaponType", "Less", to.high)})));
    // "EmptyHands" gets no attack transition, so "Attack" does nothing from there.
    for (const char* aim : {"OneHand", "TwoHands"})
        transitions.push_back(Transition(aim, "Shoot", 0.03f, json::array({Condition("Attack", "If")})));
    transitions.push_back(Transition("Fists", "Swing", 0.05f, json::array({Condition("Attack", "If")})));
    // A shot or a swing ends in the arms of whatever is held by then: the
    // weapon may have changed while it played.
    for (const char* act : {"Shoot", "Swing"})
        for (const Kind& to : kinds)
            transitions.push_back(Transition(
                act, to.state, 0.1f,
                json::array({Condition("WeaponType", "Greater", to.low), Condition("WeaponType", "Less", to.high)}),
                1.0f));
    // Uses "WeaponType", "WeaponActivity" and "Attack", which the controller holding this layer
    // must declare.
    return {{"name", "Weapon"}, {"defaultState", "EmptyHands"}, {"weightParameter", "WeaponActivity"},
            {"mask", mask},     {"states", std::move(states)},  {"transitions", std::move(transitions)}};
}

// Standing, walking and running by speed (m/s) on `parameter`.
json GroundSpeed(const char* parameter) {
    // The thresholds are speeds and rise from standing to running, so the parameter must be given
    // in the same unit.
    return Blend1D(parameter, json::array({Clip("Idle", 0), Clip("Walk", kWalkSpeed), Clip("Run", kRunSpeed)}));
}

} // namespace

json PlayerController() {
    // The stick in "Forward&Back"/"Left&Right", 0..unitSpeed: the walks at
    // half of it, the runs at all of it, travelling as fast as the
    // procedural motion they replace did (0.35 m/s per unit).
    const float walk = kUnitSpeed * kWalkSpeed / kRunSpeed;
    // With a run speed twice the walk speed, the walks sit at 5 and the runs at 10.
    const float run = kUnitSpeed;
    // x is "Left&Right" and y is "Forward&Back", in the order of the blend's "parameters" below.
    // Swapping one without the other would play the strafes for forward motion.
    json children = json::array({Clip2("Idle", 0, 0), Clip2("Walk", 0, walk), Clip2("Run", 0, run),
                                 Clip2("WalkBack", 0, -walk), Clip2("RunBack", 0, -run), Clip2("StrafeLeft", -walk, 0),
                                 Clip2("RunLeft", -run, 0), Clip2("StrafeRight", walk, 0), Clip2("RunRight", run, 0)});
    json states = json::array(
        {{{"name", "Locomotion"},
          {"blend", {{"type", "2D"}, {"parameters", {"Left&Right", "Forward&Back"}}, {"children", children}}},
          // His footsteps, heard through the sound behaviours on him.
          {"events", json::array({{{"time", 0.25}, {"function", "PlayClip"}, {"string", "Footstep"}},
                                  {{"time", 0.75}, {"function", "PlayClip"}, {"string", "Footstep"}}})}},
         {{"name", "Flailing"}, {"clip", "Fall"}, {"rootMotion", false}}});
    // One bool drives both directions, so the flailing lasts as long as it stays set.
    json transitions =
        json::array({Transition("Locomotion", "Flailing", 0.2f, json::array({Condition("Flailing", "If")})),
                     Transition("Flailing", "Locomotion", 0.2f, json::array({Condition("Flailing", "IfNot")}))});
    // Must come before the return below, which moves both arrays away.
    StandUps(states, transitions, "Locomotion");
    return {{"parameters", json::array({Parameter("Forward&Back", "Float"), Parameter("Left&Right", "Float"),
                                        Parameter("WeaponType", "Float"), Parameter("WeaponActivity", "Float"),
                                        Parameter("Attack", "Trigger"), Parameter("Flailing", "Bool"),
                                        Parameter("StandUp", "Trigger"), Parameter("FaceUp", "Bool")})},
            {"layers", json::array({{{"name", "Base"},
                                     {"defaultState", "Locomotion"},
                                     {"states", std::move(states)},
                                     {"transitions", std::move(transitions)}},
                                    WeaponLayer()})}};
}

// Has no weapon layer and so declares no weapon parameters. Its states blend by "Speed", which
// they smooth from "Forward&Back" themselves.
json PedestrianController() {
    // "Panic" holds for the frame a panic starts only: the panic state runs
    // its own time (about the five seconds a panic lasts) and then ends.
    constexpr float kPanicCycles = 7;
    // Speed smoothed into "Speed"; the idle's look chosen on entering, the
    // walk's style by "StandWalkRun_Type", the idle's by "Gender"; a panic
    // runs with the arms up, or in one of two ways.
    const json smooth = {{"type", "SmoothFloatBehaviour"},
                         {"fields", {{"mainParameter", "Forward&Back"}, {"smoothParameter", "Speed"}}}};
    // A blend can be the child of another: at speed 0 "Gender" picks the idle, and at walking
    // speed "StandWalkRun_Type" picks the walk. Between the two speeds, both inner blends
    // contribute.
    const json idle = {{"blend", Blend1D("Gender", json::array({Clip("Idle", 0), Clip("IdleLook", 1)}))},
                       {"threshold", 0}};
    const json walk = {{"blend", Blend1D("StandWalkRun_Type", json::array({Clip("Walk", 0), Clip("WalkSway", 1)}))},
                       {"threshold", kWalkSpeed}};
    const json locomotion = Blend1D("Speed", json::array({idle, walk, Clip("Run", kRunSpeed)}));
    // "Speed" still counts in a panic, so a pedestrian who is not moving stands idle rather than
    // running on the spot.
    const json panic = Blend1D(
        "Speed", json::array({Clip("Idle", 0),
                              {{"blend", Blend1D("PanicVariant", json::array({Clip("PanicRun", 0), Clip("Run", 1)}))},
                               {"threshold", kRunSpeed}}}));
    // Both states carry the smoothing, since "Speed" is read in each of them. The selector's
    // maxAnimations of 2 matches the two children at "PanicVariant" 0 and 1; adding a third
    // variant means changing both.
    json states = json::array(
        {{{"name", "Locomotion"}, {"blend", locomotion}, {"behaviours", json::array({smooth})}},
         {{"name", "Panic"},
          {"blend", panic},
          {"behaviours", json::array({smooth,
                                      {{"type", "RandomBlendTreeSelector"},
                                       {"fields", {{"maxAnimations", 2}, {"parameter", "PanicVariant"}}}}})}}});
    // The way out of "Panic" has no condition, only an exit time of 7 cycles. Testing for "Panic"
    // being off would end the state almost at once, as the flag is set for a single frame.
    json transitions = json::array({Transition("Locomotion", "Panic", 0.25f, json::array({Condition("Panic", "If")})),
                                    Transition("Panic", "Locomotion", 0.4f, json::array(), kPanicCycles)});
    StandUps(states, transitions, "Locomotion");
    return {{"parameters", json::array({Parameter("Forward&Back", "Float"), Parameter("Speed", "Float"),
                                        Parameter("StandWalkRun_Type", "Float"), Parameter("Gender", "Float"),
                                        Parameter("PanicVariant", "Float"), Parameter("Panic", "Bool"),
                                        Parameter("StandUp", "Trigger"), Parameter("FaceUp", "Bool")})},
            {"layers", json::array({{{"name", "Base"},
                                     {"defaultState", "Locomotion"},
                                     {"states", std::move(states)},
                                     {"transitions", std::move(transitions)}}})}};
}

// The simplest ground motion of the three: one blend by forward speed, with no sideways or
// backward clips, under the same weapon layer as the player.
json GangController() {
    // "Forward&Back" is read here as a speed, with the clips at kWalkSpeed and kRunSpeed, whereas
    // the player's controller reads it as stick units up to 10.
    json states = json::array({{{"name", "Locomotion"}, {"blend", GroundSpeed("Forward&Back")}}});
    json transitions = json::array();
    StandUps(states, transitions, "Locomotion");
    // Covers the blend, the stand-ups and the weapon layer; a parameter added to any of those has
    // to be listed here as well.
    return {{"parameters", json::array({Parameter("Forward&Back", "Float"), Parameter("WeaponType", "Float"),
                                        Parameter("WeaponActivity", "Float"), Parameter("Attack", "Trigger"),
                                        Parameter("StandUp", "Trigger"), Parameter("FaceUp", "Bool")})},
            {"layers", json::array({{{"name", "Base"},
                                     {"defaultState", "Locomotion"},
                                     {"states", std::move(states)},
                                     {"transitions", std::move(transitions)}},
                                    WeaponLayer()})}};
}

} // namespace HumanoidTool
