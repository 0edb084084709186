/*
 * Pins down which callbacks a behaviour gets, in what order and when. Recorders write
 * "name.Callback" lines into a shared log, and a test acts on the scene, runs a frame and takes
 * the lines written since. Awake and OnEnable come at once when an object is active, Start waits
 * for the next stage, and a destroy is carried out at the end of the frame. Routines and
 * cancellation tokens are followed through the same life.
 */
#include "Recorder.h"

#include "host/log/Log.h"
#include "host/scene/Engine.h"

#include <gtest/gtest.h>

using namespace Host;
using SceneTest::EarlyRecorder;
using SceneTest::Recorder;
using Lines = std::vector<std::string>;

namespace {

class LifecycleTest : public testing::Test {
protected:
    // A callback that throws should fail the test; the one that throws on purpose switches this
    // off.
    LifecycleTest() { scene.SetRethrow(true); }
    Lines Take() {
        Lines taken;
        // Empties the log as it reads it, so a later Take sees new lines only.
        taken.swap(log);
        return taken;
    }
    // A frame with one physics step.
    void Frame() { engine.RunFrame(engine.GetTime().FixedDeltaTime()); }

    SceneTest::Log log; // before the engine: teardown still writes to it
    Engine engine;
    Scene& scene = engine.GetScene();
};

} // namespace

TEST_F(LifecycleTest, ActiveObjectAwakesAtOnceAndStartsBeforeItsFirstUpdate) {
    SceneObject& object = scene.CreateObject("A");
    object.AddBehaviour<Recorder>(log, "a");
    EXPECT_EQ(Take(), (Lines{"a.Awake", "a.OnEnable"}));
    Frame();
    EXPECT_EQ(Take(), (Lines{"a.Start", "a.FixedUpdate", "a.Update", "a.LateUpdate"}));
    Frame();
    EXPECT_EQ(Take(), (Lines{"a.FixedUpdate", "a.Update", "a.LateUpdate"}));
}

TEST_F(LifecycleTest, CreatedInactiveWaitsForActivation) {
    SceneObject& object = scene.CreateObject("A", nullptr, false);
    // Active by itself, yet held back by its inactive parent, so it gets no callbacks until the
    // parent is switched on.
    SceneObject& child = scene.CreateObject("Child", &object);
    object.AddBehaviour<Recorder>(log, "a");
    child.AddBehaviour<Recorder>(log, "child");
    Frame();
    EXPECT_TRUE(Take().empty());
    object.SetActive(true);
    // The parent completes Awake and OnEnable before the child begins.
    EXPECT_EQ(Take(), (Lines{"a.Awake", "a.OnEnable", "child.Awake", "child.OnEnable"}));
    object.SetActive(false);
    EXPECT_EQ(Take(), (Lines{"a.OnDisable", "child.OnDisable"}));
    // Destroyed while inactive: OnDestroy still runs for what was awake.
    scene.Destroy(object);
    Frame();
    // OnDisable was already sent by SetActive, so it is not repeated.
    EXPECT_EQ(Take(), (Lines{"a.OnDestroy", "child.OnDestroy"}));
}

TEST_F(LifecycleTest, NeverActivatedGetsNoCallbacksEvenOnDestroy) {
    SceneObject& object = scene.CreateObject("A", nullptr, false);
    object.AddBehaviour<Recorder>(log, "a");
    scene.Destroy(object);
    Frame();
    EXPECT_TRUE(Take().empty());
    // Silence is not survival: the object is gone even though no callback ran.
    EXPECT_EQ(scene.ObjectCount(), 0);
}

TEST_F(LifecycleTest, DisableAndEnableBehaviourAndObject) {
    SceneObject& parent = scene.CreateObject("P");
    SceneObject& child = scene.CreateObject("C", &parent);
    auto& a = parent.AddBehaviour<Recorder>(log, "a");
    auto& c = child.AddBehaviour<Recorder>(log, "c");
    Frame();
    Take();

    a.SetEnabled(false);
    EXPECT_EQ(Take(), Lines{"a.OnDisable"});
    Frame();
    // Disabling a behaviour affects that behaviour alone; the child's keeps updating. Switching
    // off the object, as below, would silence both.
    EXPECT_EQ(Take(), (Lines{"c.FixedUpdate", "c.Update", "c.LateUpdate"}));
    a.SetEnabled(true);
    EXPECT_EQ(Take(), Lines{"a.OnEnable"}); // no second Start
    Frame();
    EXPECT_EQ(Take(),
              (Lines{"a.FixedUpdate", "c.FixedUpdate", "a.Update", "c.Update", "a.LateUpdate", "c.LateUpdate"}));

    // A child inactive by itself stays silent while its parent toggles.
    child.SetActive(false);
    EXPECT_EQ(Take(), Lines{"c.OnDisable"});
    parent.SetActive(false);
    EXPECT_EQ(Take(), Lines{"a.OnDisable"});
    parent.SetActive(true);
    // The child was switched off by itself, so the parent coming back does not enable it. Enabled
    // still reads true because that flag belongs to the behaviour, not to its object.
    EXPECT_EQ(Take(), Lines{"a.OnEnable"});
    EXPECT_FALSE(c.IsActiveAndEnabled());
    EXPECT_TRUE(c.Enabled());
}

TEST_F(LifecycleTest, DisabledAtAwakeStartsOnlyOnceEnabled) {
    SceneObject& object = scene.CreateObject("A", nullptr, false);
    auto& a = object.AddBehaviour<Recorder>(log, "a");
    // Disabled before the object is ever active: Awake still runs on activation, while OnEnable
    // and Start wait for SetEnabled(true).
    a.SetEnabled(false);
    object.SetActive(true);
    EXPECT_EQ(Take(), Lines{"a.Awake"});
    Frame();
    EXPECT_TRUE(Take().empty());
    a.SetEnabled(true);
    Frame();
    EXPECT_EQ(Take(), (Lines{"a.OnEnable", "a.Start", "a.FixedUpdate", "a.Update", "a.LateUpdate"}));
}

TEST_F(LifecycleTest, DestroyIsDeferredToTheEndOfTheFrameWithChildren) {
    SceneObject& parent = scene.CreateObject("P");
    SceneObject& child = scene.CreateObject("C", &parent);
    parent.AddBehaviour<Recorder>(log, "p");
    child.AddBehaviour<Recorder>(log, "c");
    const ObjectHandle parentHandle = parent.Handle();
    const ObjectHandle childHandle = child.Handle();
    const auto behaviourHandle = child.GetHandle<Recorder>();
    Frame();
    Take();

    struct Killer : Behaviour {
        ObjectHandle target;
        void Update() override { GetScene().Destroy(target); }
    };
    // Created last, so its Update comes after those of P and C. The expected lines also show both
    // getting LateUpdate after the request.
    scene.CreateObject("K").AddBehaviour<Killer>().target = parentHandle;
    Frame();
    // Still updated in the frame of the destroy; callbacks at its end.
    EXPECT_EQ(Take(), (Lines{"p.FixedUpdate", "c.FixedUpdate", "p.Update", "c.Update", "p.LateUpdate", "c.LateUpdate",
                             "p.OnDisable", "c.OnDisable", "p.OnDestroy", "c.OnDestroy"}));
    EXPECT_TRUE(parentHandle.IsDestroyed());
    EXPECT_TRUE(childHandle.IsDestroyed());
    EXPECT_TRUE(behaviourHandle.IsDestroyed());
    // The object holding the Killer is what remains.
    EXPECT_EQ(scene.ObjectCount(), 1);
}

TEST_F(LifecycleTest, DestroyOneBehaviourAndDelayedDestroy) {
    SceneObject& object = scene.CreateObject("A");
    auto& a = object.AddBehaviour<Recorder>(log, "a");
    object.AddBehaviour<Recorder>(log, "b");
    Frame();
    Take();
    scene.Destroy(a);
    EXPECT_TRUE(a.IsPendingDestroy());
    Frame();
    Lines lines = Take();
    // The frame's ordinary callbacks come before these, so just the tail is compared.
    EXPECT_EQ(Lines(lines.end() - 2, lines.end()), (Lines{"a.OnDisable", "a.OnDestroy"}));
    EXPECT_EQ(object.BehaviourCount(), 1);

    // After two frames 0.04 s have passed and the object lives; the third reaches 0.06 s and
    // removes it.
    scene.Destroy(object, 0.05); // 2.5 frames of 0.02 s
    Frame();
    Frame();
    EXPECT_TRUE(object.Handle().IsAlive());
    // Taken before the last frame, because the reference to the object can't be used once it is
    // destroyed.
    const ObjectHandle handle = object.Handle();
    Frame();
    EXPECT_TRUE(handle.IsDestroyed());
}

TEST_F(LifecycleTest, ExecutionOrderOverridesCreationOrder) {
    scene.CreateObject("Late").AddBehaviour<Recorder>(log, "normal");
    // Created second but first in each stage, since the type's execution order outranks creation
    // order.
    scene.CreateObject("Early").AddBehaviour<EarlyRecorder>(log, "early");
    Take();
    Frame();
    EXPECT_EQ(Take(), (Lines{"early.Start", "normal.Start", "early.FixedUpdate", "normal.FixedUpdate", "early.Update",
                             "normal.Update", "early.LateUpdate", "normal.LateUpdate"}));
}

TEST_F(LifecycleTest, BatchesAwakeInExecutionOrderAfterEverythingIsMade) {
    {
        Scene::BuildBatch batch(scene);
        scene.CreateObject("A").AddBehaviour<Recorder>(log, "a");
        scene.CreateObject("B").AddBehaviour<EarlyRecorder>(log, "b");
        // Nothing has awoken yet; callbacks wait for the batch to close, by which time both
        // objects exist.
        EXPECT_TRUE(log.empty());
    }
    EXPECT_EQ(Take(), (Lines{"b.Awake", "b.OnEnable", "a.Awake", "a.OnEnable"}));
}

TEST_F(LifecycleTest, ObjectsMadeDuringUpdateStartNextStage) {
    struct Spawner : Behaviour {
        SceneTest::Log* log = nullptr;
        bool done = false;
        void Update() override {
            // Without this guard a further object would be made on each Update.
            if (done) return;
            done = true;
            GetScene().CreateObject("New").AddBehaviour<Recorder>(*log, "new");
        }
    };
    scene.CreateObject("S").AddBehaviour<Spawner>().log = &log;
    Frame();
    // Made during Update, the object misses FixedUpdate and Update of this frame. Its Start runs
    // ahead of LateUpdate, the next stage to come.
    EXPECT_EQ(Take(), (Lines{"new.Awake", "new.OnEnable", "new.Start", "new.LateUpdate"}));
}

TEST_F(LifecycleTest, AThrowingCallbackIsLoggedAndOthersRun) {
    struct Thrower : Behaviour {
        void Update() override { throw std::runtime_error("broken"); }
    };
    // Needed so that the exception is logged and the loop goes on to the next behaviour.
    scene.SetRethrow(false);
    LogCapture capture;
    scene.CreateObject("T").AddBehaviour<Thrower>();
    scene.CreateObject("R").AddBehaviour<Recorder>(log, "r");
    Take();
    Frame();
    EXPECT_TRUE(capture.Contains("Thrower.Update failed on \"T\": broken"));
    EXPECT_EQ(Take(), (Lines{"r.Start", "r.FixedUpdate", "r.Update", "r.LateUpdate"}));
}

TEST_F(LifecycleTest, RoutinesPauseWhileInactiveAndEndWithTheOwner) {
    SceneObject& object = scene.CreateObject("A");
    auto& owner = object.AddBehaviour<Recorder>();
    int ticks = 0;
    // The coroutine reaches ticks through this closure, so the closure needs a name that outlives
    // the routine; a temporary lambda would be gone at the first resume.
    auto ticker = [&]() -> Routine {
        for (;;) {
            ++ticks;
            co_await NextFrame{};
        }
    };
    RoutineHandle handle = owner.StartRoutine(ticker());
    CancellationToken token = owner.DestroyCancellationToken();
    Frame();
    // Starting the routine runs it up to its first wait, which gives 1, and the frame resumes it
    // once more.
    EXPECT_EQ(ticks, 2);
    object.SetActive(false);
    Frame();
    Frame();
    EXPECT_EQ(ticks, 2);
    // The object is what pauses a routine: with the owner disabled but the object active again,
    // the next frame brings ticks to 3.
    owner.SetEnabled(false); // disabling alone does not pause
    object.SetActive(true);
    Frame();
    EXPECT_EQ(ticks, 3);
    scene.Destroy(object);
    // The token follows the actual destruction, not the request, so work tied to it goes on until
    // the frame ends.
    EXPECT_FALSE(token.IsCancellationRequested());
    Frame(); // the routines step still runs it this frame
    EXPECT_EQ(ticks, 4);
    EXPECT_FALSE(handle.IsRunning());
    EXPECT_TRUE(token.IsCancellationRequested());
    Frame();
    // The routine ended with its owner, so a further frame adds no tick.
    EXPECT_EQ(ticks, 4);
}

namespace {

// Only a start and a late update of its own; the other stages skip it.
struct LateOnly : Host::Behaviour {
    SceneTest::Log* log = nullptr;
    void Start() override { log->push_back("LateOnly.Start"); }
    void LateUpdate() override { log->push_back("LateOnly.LateUpdate"); }
};
// Inherits the late update from its base: still visited by that stage.
struct LateOnlyChild : LateOnly {};

} // namespace

TEST_F(LifecycleTest, StagesVisitTheTypesThatHaveTheirCallbackInOrder) {
    scene.CreateObject("A").AddBehaviour<LateOnlyChild>().log = &log;
    scene.CreateObject("B").AddBehaviour<Recorder>(log, "B");
    scene.CreateObject("C").AddBehaviour<LateOnly>().log = &log;
    Take();
    Frame();
    // The stages keep creation order across types: A, B, C for Start and LateUpdate, not the two
    // LateOnly kinds grouped together. FixedUpdate and Update visit B alone.
    EXPECT_EQ(Take(), (Lines{"LateOnly.Start", "B.Start", "LateOnly.Start", "B.FixedUpdate", "B.Update",
                             "LateOnly.LateUpdate", "B.LateUpdate", "LateOnly.LateUpdate"}));
    // The flags tell which callbacks a type has: LateOnly declares no Update, and its child counts
    // as having LateUpdate through inheritance.
    EXPECT_FALSE(Host::BehaviourType::Of<LateOnly>().hasUpdate);
    EXPECT_TRUE(Host::BehaviourType::Of<LateOnlyChild>().hasLateUpdate);
}
