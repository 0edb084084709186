/*
 * Tests an NPC's voice by the calls it leaves in a recording audio backend. Once started, the
 * voice sets its type switch and then repeats a wait and a chance to talk, both taken from a
 * scripted random source. With fixed frame lengths the number of talk events can be worked out by
 * hand. Gun hits and death arrive as messages by name and car contacts through the physics, and
 * the tests check what each of them plays or stops.
 */
#include "services/sound/NpcSounds.h"

#include "host/audio/RecordingAudio.h"
#include "host/physics/BoxCollider.h"
#include "host/physics/PhysicsScene.h"
#include "host/physics/Rigidbody.h"
#include "host/random/ScriptedRandom.h"
#include "host/scene/Engine.h"
#include "host/scene/SceneObject.h"
#include "services/sound/SoundIds.h"

#include <gtest/gtest.h>

namespace Kestrine {
namespace {

using Kind = Host::RecordingAudio::Kind;

// One NPC with its voice in a scene with recording audio; the random source
// is scripted, a frame is a tenth of a second of game time.
struct Npc {
    // The object is made from the engine and the voice from the object, so the order of these
    // members has to stay.
    Host::Engine engine;
    Host::RecordingAudio audio;
    Host::ScriptedRandom random;
    // Inactive at first, so that the voice does not start before a test has set its fields and
    // queued its draws.
    Host::SceneObject& object = engine.GetScene().CreateObject("Walker", nullptr, false);
    NpcSounds& sounds = object.AddBehaviour<NpcSounds>();

    Npc() {
        // Lets an exception thrown inside a behaviour or a task reach the test.
        engine.GetScene().SetRethrow(true);
        engine.Tasks().SetRethrow(true);
        audio.Attach(engine);
        sounds.npcType = {SoundSwitchIds::SW_NPC_TYPE::GROUP, SoundSwitchIds::SW_NPC_TYPE::SWITCH::NPC_TYPE_WOMAN};
        // A draw between 0 and 1 picks a point between the two delays: 0 waits 1 s, 0.5 waits 2 s
        // and 1 waits 3 s.
        sounds.talkingMinDelay = 1.0f;
        sounds.talkingMaxDelay = 3.0f;
        sounds.SetRandom(&random);
    }
    // Active, and through the frame that starts it.
    void Begin() {
        object.SetActive(true);
        engine.RunFrame(0.1);
    }
    void Seconds(double s) {
        // Half a frame is added before the cut to a whole number, so that a product just below it
        // does not lose a frame; 3.5 s gives 35 frames.
        for (int i = 0; i < static_cast<int>(s * 10 + 0.5); ++i) engine.RunFrame(0.1);
    }
    int64_t Talks() const { return audio.PostCount(SoundEventIds::NPC_TALKING); }
};

TEST(NpcSounds, StartsWithItsTypeSwitchAndTalksByTheDrawnDelayAndProbability) {
    struct Case {
        float probability;
        // Consumed in turn, so the order matters. The NPC talks when the chance drawn is no
        // greater than its probability: at 0.5 a draw of 0.6 stays silent and a draw of 0.5 talks.
        std::initializer_list<float> draws; // delay, chance, delay, chance, ...
        double seconds;
        int64_t talks;
    };
    const Case cases[] = {
        {1.0f, {0.0f, 0.99f, 0.5f, 1.0f}, 3.5, 2},  // 1 s, then 2 s: both talk
        {1.0f, {1.0f, 0.2f}, 2.5, 0},               // the first wait is 3 s
        {0.5f, {0.0f, 0.6f, 0.0f, 0.5f}, 2.5, 1},   // above the chance, then at it
        {-1.0f, {0.0f, 0.0f, 0.0f, 0.0f}, 2.05, 0}, // a negative chance never talks
    };
    for (const Case& c : cases) {
        Npc npc;
        npc.sounds.talkingProbability = c.probability;
        npc.random.QueueValues(c.draws);
        npc.Begin();
        const auto switches = npc.audio.CallsOf(Kind::SetSwitch);
        ASSERT_EQ(switches.size(), 1u);
        EXPECT_EQ(switches[0].group, SoundSwitchIds::SW_NPC_TYPE::GROUP);
        EXPECT_EQ(switches[0].id, SoundSwitchIds::SW_NPC_TYPE::SWITCH::NPC_TYPE_WOMAN);
        EXPECT_EQ(switches[0].object, npc.object.Handle());
        npc.Seconds(c.seconds);
        EXPECT_EQ(npc.Talks(), c.talks) << c.probability << " over " << c.seconds << " s";
    }
}

TEST(NpcSounds, AGunHitCriesOutWithTheGunsSwitchAndEndsTheTalkingForGood) {
    Npc npc;
    // Zeros give the shortest wait of 1 s and a chance that passes, so without the hit the five
    // seconds further down would bring more talking.
    npc.random.QueueValues({0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f});
    npc.Begin();
    npc.Seconds(1.5);
    EXPECT_EQ(npc.Talks(), 1);
    // The gun's switch travels with the message and is set on top of the type switch from the
    // start, which is why the last switch call is the one examined.
    npc.object.SendMessage(
        "PlayDamagedSound",
        Host::SwitchReference{SoundSwitchIds::SW_GUN_TYPE::GROUP, SoundSwitchIds::SW_GUN_TYPE::SWITCH::GUN_TYPE_UZI});
    EXPECT_EQ(npc.audio.PostCount(SoundEventIds::NPC_DAMAGE), 1);
    EXPECT_EQ(npc.audio.CallsOf(Kind::SetSwitch).back().id, SoundSwitchIds::SW_GUN_TYPE::SWITCH::GUN_TYPE_UZI);
    npc.Seconds(5);
    EXPECT_EQ(npc.Talks(), 1); // survived, and silent
}

TEST(NpcSounds, DyingEndsTheTalkingAndNotTalkingNeverStartsIt) {
    for (const bool dies : {true, false}) {
        Npc npc;
        npc.random.QueueValues({0.0f, 0.0f, 0.0f, 0.0f});
        npc.sounds.isTalking = dies;
        npc.Begin();
        // Sent before the first wait of 1 s has run out, so not even one talk may be counted.
        if (dies) npc.object.SendMessage("Die", {});
        npc.Seconds(3);
        EXPECT_EQ(npc.Talks(), 0) << dies;
    }
}

TEST(NpcSounds, ABodyOnTheCollisionLayerMakesItCryOutOthersDoNot) {
    // Both layers produce the same contact; just the body on layer 9 is answered, so the layer
    // decides and not the touch alone.
    for (const int layer : {9, 8}) {
        Npc npc;
        // Declared after the NPC, so it is destroyed before the engine it was built on.
        Host::PhysicsScene physics(npc.engine);
        // Keeps the talking loop out of this test, which queues no draws.
        npc.sounds.isTalking = false;
        npc.object.AddBehaviour<Host::BoxCollider>();
        // A car body dropped onto the NPC: the physics tells both of the contact.
        Host::SceneObject& car = npc.engine.GetScene().CreateObject("Car");
        car.SetLayer(layer);
        car.GetTransform().SetPosition({0.0f, 0.9f, 0.0f});
        car.AddBehaviour<Host::Rigidbody>();
        car.AddBehaviour<Host::BoxCollider>();
        npc.Begin();
        npc.Seconds(0.5);
        // Half a second is several frames of contact, but the cry is posted once.
        EXPECT_EQ(npc.audio.PostCount(SoundEventIds::NPC_DAMAGE), layer == 9 ? 1 : 0) << layer;
    }
}

} // namespace
} // namespace Kestrine
