// The ragdoll's preparation and the phases of one request, on a small
// two-bone character lying over a floor: limp, blending into the stand-up
// pose, standing up and ended (S = 1.5 s, M = 0.5 s).
#include "CharacterFixture.h"

#include "characters/animation/AnimationComps.h"
#include "characters/ragdoll/ActivateRagDollSystem.h"
#include "characters/ragdoll/RagDollSystem.h"
#include "characters/shared/CharacterComps.h"
#include "core/spawn/SpawnComps.h"
#include "host/anim/Animator.h"
#include "host/log/Log.h"
#include "host/physics/BoxCollider.h"
#include "host/physics/PhysicsScene.h"
#include "host/physics/Rigidbody.h"

#include <cmath>
#include <memory>

using namespace Kestrine;
using namespace Kestrine::Testing;
using Host::Ecs::Entity;

namespace {

// A request's Time counts down through these two: above S + M = 2.0 it is limp, from there down to
// S = 1.5 it blends, from S down it stands up, and at 0 it ends.
constexpr float kS = 1.5f, kM = 0.5f;

// Frame 0: the hips low and turned, the leg bent.
std::shared_ptr<Host::AnimationClip> LyingClip(const char* name) {
    auto clip = std::make_shared<Host::AnimationClip>();
    clip->name = name;
    clip->length = 1.5f;
    // The bones are matched to the character by name. The last keys are the pose Character builds,
    // hips at 1 m and leg 0.5 m below, while the first keys differ from it clearly, so a test can
    // tell a sampled start pose from the standing one.
    clip->bones = {
        {"Hipsbone",
         {{0, {0, 0.2f, 0}, Host::AngleAxis(90, {1, 0, 0})}, {1.5f, {0, 1, 0}, Host::IdentityQuaternion()}}},
        {"Legbone",
         {{0, {0, -0.4f, 0}, Host::AngleAxis(30, {1, 0, 0})}, {1.5f, {0, -0.5f, 0}, Host::IdentityQuaternion()}}}};
    return clip;
}

// Fixture with the two ragdoll systems, a floor and an animation module holding the controller and
// clips that Character refers to by name.
struct RagDollGame : CharacterGame {
    std::unique_ptr<Host::PhysicsScene> physics = std::make_unique<Host::PhysicsScene>(engine);

    RagDollGame() {
        config.standUpTime = kS;
        config.moveBonesTime = kM;
        auto& module = Host::AnimationModule::Install(scene, Host::ContentRoot("."));
        auto controller = std::make_shared<Host::AnimatorController>();
        std::string error;
        EXPECT_TRUE(Host::AnimatorController::FromJson(
            R"({"clips": ["LieUp", "LieDown"], "layers": [{"states": [{"name": "Idle"}]}]})", *controller, error));
        module.AddController("Lying", controller);
        module.AddClip(LyingClip("LieUp"));
        module.AddClip(LyingClip("LieDown"));
        Host::SceneObject& floor = scene.CreateObject("Floor");
        // The box is 1 m thick, so a centre at -0.5 puts its top at height 0.
        floor.GetTransform().SetPosition({0, -0.5f, 0});
        floor.AddBehaviour<Host::BoxCollider>().SetSize({20, 1, 20});
        Group<RagDollSystem, ActivateRagDollSystem>();
    }
    // The systems are held by the base, which is destroyed after this struct's physics scene, so
    // they are dropped here while the scene still stands.
    ~RagDollGame() { systems.reset(); }

    // A character at the origin: a main body, the hips 1 m up with a leg
    // below, each with a kinematic body and a box; `bodies` false leaves
    // the bones without bodies.
    Entity Character(const char* faceUpClip = "LieUp", bool bodies = true) {
        const Entity e = Bound("Character");
        Host::SceneObject& root = ObjectOf(e);
        auto& main = root.AddBehaviour<Host::Rigidbody>();
        main.SetConstraints(Host::RigidbodyConstraints::FreezeRotation);
        // Without gravity the main body keeps its height instead of falling while the bones are
        // limp.
        main.SetUseGravity(false);
        Host::Animator& animator = root.AddBehaviour<Host::Animator>();
        animator.SetController(Host::AnimationModule::Find(scene)->LoadController("Lying"));
        Host::SceneObject& hips = scene.CreateObject("Hipsbone", &root);
        hips.GetTransform().SetLocalPosition({0, 1, 0});
        Host::SceneObject& leg = scene.CreateObject("Legbone", &hips);
        leg.GetTransform().SetLocalPosition({0, -0.5f, 0});
        scene.CreateObject("Leg box", &leg); // not a bone
        for (Host::SceneObject* bone : {&hips, &leg}) {
            if (bodies) bone->AddBehaviour<Host::Rigidbody>().SetKinematic(true);
            // The boxes do not touch at the start: the hips' reaches from 0.8 to 1.2 m, the leg's
            // from 0.3 to 0.7 m, and the floor ends at 0. The first movement therefore comes from
            // gravity or a push, not from overlapping shapes.
            bone->AddBehaviour<Host::BoxCollider>().SetSize({0.3f, 0.4f, 0.3f});
        }
        RagDollComp& ragdoll = Add<RagDollComp>(e);
        ragdoll.root = hips.Handle();
        // A name the module does not know makes preparation mark this clip as missing.
        ragdoll.standUpFaceUpAnimName = faceUpClip;
        ragdoll.standUpFaceDownAnimName = "LieDown";
        ragdoll.mainBody = root.GetHandle<Host::Rigidbody>();
        Add<AnimControllerComp>(e).animator = root.GetHandle<Host::Animator>();
        // Preparation happens in this frame, so a test that wants to see its log messages has to
        // start capturing before it calls Character.
        Frame(); // prepared and switched to animation
        return e;
    }
    ActiveRagDollComp& Request(Entity e, float time, float impulse = 0, Host::Vector3 direction = {1, 0, 0}) {
        ActiveRagDollComp& request = Add<ActiveRagDollComp>(e);
        request.Time = time;
        request.Impulse = impulse;
        request.Direction = direction;
        return request;
    }
    Host::Rigidbody& Hips(Entity e) { return *Get<RagDollComp>(e).root->GetBehaviour<Host::Rigidbody>(); }
    bool Animated(Entity e) { return Get<AnimControllerComp>(e).animator->Enabled(); }
};

// The values are in the order a request passes through them; the phase test compares them as
// numbers.
enum class Phase { Limp, Blending, StandingUp, Ended };

// Reads the phase from the request's flags. A removed request counts as ended, StandingUp wins
// over ResettingBones, and a request with neither flag is limp, including one that no system has
// taken up yet.
Phase PhaseOf(RagDollGame& game, Entity e) {
    if (!game.Has<ActiveRagDollComp>(e)) return Phase::Ended;
    const ActiveRagDollComp& r = game.Get<ActiveRagDollComp>(e);
    if (r.StandingUp) return Phase::StandingUp;
    return r.ResettingBones ? Phase::Blending : Phase::Limp;
}

} // namespace

TEST(RagDollTest, PreparationCollectsBonesBodiesAndStartPoses) {
    RagDollGame game;
    const Entity e = game.Character();
    const RagDollComp& ragdoll = game.Get<RagDollComp>(e);
    EXPECT_TRUE(game.Has<RagDollReadyComp>(e));
    EXPECT_FALSE(game.Has<DisableRagDollComp>(e)) << "switched to animation the same frame";
    ASSERT_EQ(ragdoll.Bones.size(), 2u);
    EXPECT_EQ(ragdoll.Bones[0]->Name(), "Hipsbone");
    // Two bodies and a mass sum of 2 mean that the hips and the leg are counted and the main body
    // on the root is not.
    EXPECT_EQ(ragdoll.rigidbodies.size(), 2u);
    EXPECT_EQ(ragdoll.colliders.size(), 2u);
    EXPECT_FLOAT_EQ(ragdoll.massSum, 2.0f);
    for (const auto& c : ragdoll.colliders) EXPECT_FALSE(c->Enabled());
    // While animated, the bone bodies neither move by physics nor collide, so they cannot disturb
    // the character.
    for (const auto& b : ragdoll.rigidbodies) EXPECT_TRUE(b->IsKinematic() && !b->DetectCollisions());
    // The stored start poses come from the clip's first keys and follow the order of Bones: index
    // 0 is the hips at 0.2 m, index 1 the leg bent by 30 degrees.
    EXPECT_NEAR(ragdoll.StandUpFaceUpBoneTransforms[0].Position.y, 0.2f, 1e-5f);
    EXPECT_NEAR(Host::Angle(ragdoll.StandUpFaceUpBoneTransforms[1].Rotation, Host::AngleAxis(30, {1, 0, 0})), 0, 0.1f);
    // Sampling the clip left the character standing as it was.
    EXPECT_NEAR(ragdoll.Bones[0]->GetTransform().LocalPosition().y, 1.0f, 1e-5f);
    EXPECT_NEAR(ragdoll.Bones[1]->GetTransform().LocalPosition().y, -0.5f, 1e-5f);
}

// One request from the limp phase to its end, frame by frame.
TEST(RagDollTest, PhasesFollowTimeFromLimpToEnded) {
    RagDollGame game;
    const Entity e = game.Character();
    game.Request(e, 2.6f);
    Phase last = Phase::Limp;
    int disables = 0;
    bool animatedWhileStanding = false;
    // At 1/30 s a frame, 2.6 s last 78 frames. The bound of 120 leaves room and keeps a request
    // that does not end from hanging the test.
    for (int frame = 0; frame < 120 && last != Phase::Ended; ++frame) {
        game.Frame();
        const Phase now = PhaseOf(game, e);
        SCOPED_TRACE(frame);
        ASSERT_GE(static_cast<int>(now), static_cast<int>(last)) << "phases go forward only";
        if (now != Phase::Ended) {
            const ActiveRagDollComp& r = game.Get<ActiveRagDollComp>(e);
            EXPECT_TRUE(r.Activated);
            if (now == Phase::Limp) {
                // Time is reduced by a rounded step each frame, so the border is given a small
                // tolerance.
                EXPECT_GT(r.Time, kS + kM - 1e-4f);
                EXPECT_FALSE(game.Animated(e));
                EXPECT_FALSE(game.Hips(e).IsKinematic());
            }
            if (now == Phase::Blending) {
                EXPECT_TRUE(r.SetTrigger);
                EXPECT_GT(r.Time, kS);
                EXPECT_FALSE(game.Hips(e).IsKinematic()) << "physics stays on while blending";
            }
            // Animation comes back one frame after standing up begins, so the first standing frame
            // is left out. The value kept is that of the last standing frame.
            if (now == Phase::StandingUp && last == Phase::StandingUp) animatedWhileStanding = game.Animated(e);
            // The character must stay asleep for as long as the request lasts, give or take the
            // lead by which sleep may end earlier. Reading the component also requires it to be
            // there in each of these frames.
            EXPECT_GE(game.Get<SleepComp>(e).Time, r.Time - ActivateRagDollSystem::kSleepLead - 1e-4f);
        }
        // The component is there for a short while at the switch back to animation, so counting
        // the frames that show it tells how often the switch was made.
        if (game.Has<DisableRagDollComp>(e)) ++disables;
        last = now;
    }
    EXPECT_EQ(last, Phase::Ended);
    EXPECT_EQ(disables, 1) << "switched back once";
    EXPECT_TRUE(animatedWhileStanding);
    EXPECT_TRUE(game.Animated(e));
    EXPECT_TRUE(game.Hips(e).IsKinematic());
}

// Where a request starts decides its first frame.
TEST(RagDollTest, ARequestsFirstFrameDependsOnItsTime) {
    const struct {
        float time;
        Phase first;
        bool endsAtOnce;
    } cases[] = {
        {3.0f, Phase::Limp, false},
        {kS + kM, Phase::Blending, false}, // at S + M: straight into blending
        {1.9f, Phase::Blending, false},
        {kS, Phase::StandingUp, false}, // at S: back to animation next frame, no blending
        {0.5f, Phase::StandingUp, false},
        {0.0f, Phase::Ended, true}, // the player's request cut to 0
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.time);
        RagDollGame game;
        const Entity e = game.Character();
        game.Request(e, c.time);
        game.Frame();
        EXPECT_EQ(PhaseOf(game, e), c.first);
        if (c.first == Phase::StandingUp) {
            EXPECT_FALSE(game.Get<ActiveRagDollComp>(e).ResettingBones);
        }
        // The second frame gives the animator time to return for requests that start at S or
        // below. A request of 1.9 is then at about 1.83, still above S, so it is still blending
        // with the animator off.
        game.Frame();
        EXPECT_EQ(game.Animated(e), c.first != Phase::Limp && c.first != Phase::Blending);
    }
}

TEST(RagDollTest, PushOnceAndARenewalMidBlendStartsAgainWithoutAPush) {
    RagDollGame game;
    const Entity e = game.Character();
    game.Request(e, 5.0f, 10.0f, {2, 0, 0});
    game.Frame(2);
    ActiveRagDollComp* r = &game.Get<ActiveRagDollComp>(e);
    EXPECT_EQ(r->Impulse, 0.0f) << "the push was applied";
    // The hips' speed along the push is kept as the mark; a second push in the next frame would
    // raise it.
    const float pushed = game.Hips(e).Velocity().x;
    EXPECT_GT(pushed, 0.05f);
    r->Time = 4.5f; // a producer only lengthens the limp phase
    game.Frame();
    EXPECT_LE(game.Hips(e).Velocity().x, pushed + 1e-3f) << "no second push";

    // 1.9 s is below S + M, and after two frames about 1.83 is left, so the request is in the
    // middle of blending when it is renewed.
    r->Time = kS + kM - 0.1f; // into blending
    game.Frame(2);
    r = &game.Get<ActiveRagDollComp>(e);
    ASSERT_TRUE(r->ResettingBones);
    r->Time = 4.0f; // renewed above S + M
    game.Frame();
    r = &game.Get<ActiveRagDollComp>(e);
    EXPECT_TRUE(r->Activated);
    // Going back to limp has to clear every flag of the recovery; one left set would make the next
    // blend or stand-up skip a step.
    EXPECT_FALSE(r->ResettingBones || r->SetTrigger || r->TriggerIsSet || r->StandingUp);
    EXPECT_FALSE(game.Hips(e).IsKinematic());
    EXPECT_FALSE(game.Animated(e));
}

// 2.2 s are 66 frames, so the 90 run here pass the times at which the living would blend and stand
// up, and also the end of the request. The request goes away, but no switch back to animation
// follows and the body stays with physics.
TEST(RagDollTest, TheDeadStayLimp) {
    RagDollGame game;
    const Entity e = game.Character();
    game.Add<DeadComp>(e);
    game.Request(e, 2.2f);
    for (int i = 0; i < 90; ++i) {
        game.Frame();
        if (game.Has<ActiveRagDollComp>(e)) {
            EXPECT_EQ(PhaseOf(game, e), Phase::Limp);
        }
        EXPECT_FALSE(game.Has<DisableRagDollComp>(e));
    }
    EXPECT_FALSE(game.Has<ActiveRagDollComp>(e));
    EXPECT_FALSE(game.Animated(e));
    EXPECT_FALSE(game.Hips(e).IsKinematic());
}

// A stand-up clip that is missing: a warning, and recovery stands up from
// the limp pose with finite bones (no blend towards zero rotations).
TEST(RagDollTest, AMissingClipStandsUpFromWhereItLies) {
    RagDollGame game;
    // Created before the character, because the warning is logged while Character prepares it.
    Host::LogCapture log;
    const Entity e = game.Character("NoSuchClip");
    EXPECT_TRUE(log.Contains("NoSuchClip"));
    EXPECT_TRUE(game.Get<RagDollComp>(e).StandUpFaceUpMissing);
    EXPECT_FALSE(game.Get<RagDollComp>(e).StandUpFaceDownMissing);
    // Starting at 1.99 s, just under S + M, the request goes straight to recovery, where the
    // missing pose would be used.
    game.Request(e, kS + kM - 0.01f).FaceUp = true;
    // Lying on its back: the hips' up points down.
    game.Get<RagDollComp>(e).root->GetTransform().SetRotation(Host::AngleAxis(180, {1, 0, 0}));
    // Forty frames are about 1.3 s, which covers the half second of blending and a good part of
    // standing up.
    for (int i = 0; i < 40 && game.Has<ActiveRagDollComp>(e); ++i) {
        game.Frame();
        for (const auto& bone : game.Get<RagDollComp>(e).Bones) {
            const Host::Quaternion q = bone->GetTransform().LocalRotation();
            // The sum is not finite as soon as one part is not. A rotation of all zeros would pass
            // here, so the length is checked as well.
            ASSERT_TRUE(std::isfinite(q.x + q.y + q.z + q.w));
            ASSERT_NEAR(glm::length(q), 1.0f, 1e-3f);
        }
    }
}

TEST(RagDollTest, ARagdollWithoutBodiesIsPreparedWithAnError) {
    RagDollGame game;
    Host::LogCapture log;
    const Entity e = game.Character("LieUp", false);
    // The error belongs to the preparation inside Character, and it is logged once for the
    // ragdoll, not once per bone.
    EXPECT_EQ(log.Count(Host::LogLevel::Error), 1);
    EXPECT_TRUE(game.Has<RagDollReadyComp>(e));
    game.Request(e, 2.6f);
    game.Frame(3);
    // After three frames about 2.5 s are left, above S + M, so by time alone the request is still
    // limp.
    EXPECT_EQ(PhaseOf(game, e), Phase::Limp) << "no rest test";
}
