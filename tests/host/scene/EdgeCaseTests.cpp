// Lifecycle paths that callbacks reach by changing the scene under the
// scene's feet: destroying, creating and re-parenting from inside callbacks.
#include "Recorder.h"

#include "host/scene/ActionList.h"
#include "host/scene/Engine.h"

#include <gtest/gtest.h>

using namespace Host;
using SceneTest::Recorder;
using Lines = std::vector<std::string>;

namespace {

class EdgeTest : public testing::Test {
protected:
    // An exception from a callback should fail the test at hand, so the test that throws on
    // purpose turns this off first.
    EdgeTest() { scene.SetRethrow(true); }
    Lines Take() {
        Lines taken;
        // Swapping leaves the log empty, so each call returns just the lines written since the
        // previous one.
        taken.swap(log);
        return taken;
    }
    void Frame() { engine.RunFrame(0.02); }

    // Declared before the engine and so destroyed after it: recorders keep writing here while the
    // engine tears the scene down.
    SceneTest::Log log;
    Engine engine;
    // Bound from the engine, so it has to stay declared below it.
    Scene& scene = engine.GetScene();
};

// Makes a child while being destroyed, and destroys another object.
struct Stubborn : Behaviour {
    SceneTest::Log* log = nullptr;
    ObjectHandle alsoDestroy;
    void OnDestroy() override {
        // The new child hangs under an object whose destruction is already running, so the scene
        // has to pick it up in that same pass.
        SceneObject& late = GetScene().CreateObject("Late", &Object());
        late.AddBehaviour<Recorder>(*log, "late");
        GetScene().Destroy(alsoDestroy);
    }
};

struct Messenger : Behaviour {
    int received = 0;
    bool OnMessage(std::string_view name, const std::any& argument) override {
        if (name != "Hit") return false;
        // The cast throws std::bad_any_cast for anything but an int, so "Hit" must be sent with an
        // int argument.
        received += std::any_cast<int>(argument);
        return true;
    }
};

struct Pausable : Behaviour {
    Lines* log = nullptr;
    void OnApplicationPause(bool paused) override { log->push_back(paused ? "paused" : "resumed"); }
    void OnApplicationFocus(bool focused) override { log->push_back(focused ? "focused" : "unfocused"); }
};

// Instantiates its template during Awake of a batch.
struct SpawnOnAwake : Behaviour {
    ObjectHandle source;
    ObjectHandle made;
    void Awake() override {
        // The handle gives null once the source is gone, in which case made stays unset.
        if (SceneObject* from = source.Get()) made = GetScene().Instantiate(*from).Handle();
    }
};

} // namespace

TEST_F(EdgeTest, OnDestroyMayCreateAndDestroyMore) {
    SceneObject& victim = scene.CreateObject("Victim");
    SceneObject& other = scene.CreateObject("Other");
    other.AddBehaviour<Recorder>(log, "other");
    auto& stubborn = victim.AddBehaviour<Stubborn>();
    stubborn.log = &log;
    stubborn.alsoDestroy = other.Handle();
    // One full frame gets the start-up callbacks out of the way, and the Take after it drops their
    // lines.
    Frame();
    Take();
    scene.Destroy(victim);
    Frame();
    const Lines lines = Take();
    // The late child is awake and destroyed with its parent; the other goes in the same pass.
    EXPECT_NE(std::find(lines.begin(), lines.end(), "late.OnDestroy"), lines.end());
    EXPECT_NE(std::find(lines.begin(), lines.end(), "other.OnDestroy"), lines.end());
    // Victim, Other and the late child are all gone after a single frame; a child left behind by
    // the pass would show up here.
    EXPECT_EQ(scene.ObjectCount(), 0);
}

TEST_F(EdgeTest, DestroyingABehaviourAndItsObjectInOneFrame) {
    SceneObject& object = scene.CreateObject("A");
    auto& a = object.AddBehaviour<Recorder>(log, "a");
    Frame();
    Take();
    scene.Destroy(a);
    scene.Destroy(object);
    scene.Destroy(object, 5.0); // the earlier request wins
    Frame();
    // The object still gets its full frame, then one OnDisable and one OnDestroy. Three
    // overlapping requests must not repeat the callbacks, and the 5 second delay must not postpone
    // the end.
    EXPECT_EQ(Take(), (Lines{"a.FixedUpdate", "a.Update", "a.LateUpdate", "a.OnDisable", "a.OnDestroy"}));
    EXPECT_EQ(scene.ObjectCount(), 0);
}

TEST_F(EdgeTest, ReparentingUnderAnInactiveParentDisables) {
    SceneObject& hidden = scene.CreateObject("Hidden", nullptr, false);
    SceneObject& mover = scene.CreateObject("Mover");
    mover.AddBehaviour<Recorder>(log, "m");
    Take();
    mover.SetParent(&hidden);
    // SetParent runs the callback before it returns, with no frame in between. The mover's own
    // active flag is untouched, so moving it back to the root is enough to enable it again.
    EXPECT_EQ(Take(), Lines{"m.OnDisable"});
    mover.SetParent(nullptr);
    EXPECT_EQ(Take(), Lines{"m.OnEnable"});

    // An object first made under an inactive parent awakes when moved out.
    SceneObject& fresh = scene.CreateObject("Fresh", &hidden);
    fresh.AddBehaviour<Recorder>(log, "f");
    // Fresh is active by itself but its parent is not, so adding the behaviour calls nothing yet.
    EXPECT_TRUE(Take().empty());
    fresh.SetParent(nullptr);
    EXPECT_EQ(Take(), (Lines{"f.Awake", "f.OnEnable"}));
}

TEST_F(EdgeTest, InstantiateFromAwakeInsideABatch) {
    SceneObject& source = scene.CreateTemplate("Source");
    source.AddBehaviour<Recorder>(log, "copy");
    SpawnOnAwake* spawner = nullptr;
    {
        // Awake is held back until this scope closes. That leaves time to set the source handle
        // below; without the batch, AddBehaviour would run Awake at once, while the handle was
        // still empty.
        Scene::BuildBatch batch(scene);
        spawner = &scene.CreateObject("Spawner").AddBehaviour<SpawnOnAwake>();
        spawner->source = source.Handle();
    }
    // A set handle proves that the spawner's Awake ran as the batch closed, and that the copy made
    // inside it was created too.
    ASSERT_TRUE(spawner->made);
    // The template's own recorder adds no lines; these come from the copy, which awakes although
    // it was made while the batch was being finished.
    EXPECT_EQ(Take(), (Lines{"copy.Awake", "copy.OnEnable"}));
}

TEST_F(EdgeTest, MessagesAndApplicationEvents) {
    SceneObject& object = scene.CreateObject("A");
    auto& first = object.AddBehaviour<Messenger>();
    auto& second = object.AddBehaviour<Messenger>();
    second.SetEnabled(false);
    EXPECT_TRUE(object.SendMessage("Hit", 3));
    // Messenger returns false for a name it doesn't know, and with no taker SendMessage reports
    // false as well.
    EXPECT_FALSE(object.SendMessage("Unknown"));
    EXPECT_EQ(first.received, 3);
    // A disabled behaviour gets no messages, so the 3 reaches just the first one.
    EXPECT_EQ(second.received, 0);

    Lines events;
    scene.CreateObject("P").AddBehaviour<Pausable>().log = &events;
    scene.CreateObject("Q", nullptr, false).AddBehaviour<Pausable>().log = &events;
    engine.SetPaused(true);
    engine.SetFocused(false);
    engine.SetPaused(false);
    // Three calls give three lines, not six, because the inactive Q hears nothing.
    EXPECT_EQ(events, (Lines{"paused", "unfocused", "resumed"}));
}

TEST_F(EdgeTest, AThrowingAwakeInABatchStillLetsTheOthersAwake) {
    struct BadAwake : Behaviour {
        void Awake() override { throw std::runtime_error("no"); }
    };
    // With rethrow on, the exception from BadAwake would leave the batch and end the test.
    scene.SetRethrow(false);
    {
        Scene::BuildBatch batch(scene);
        scene.CreateObject("Bad").AddBehaviour<BadAwake>();
        scene.CreateObject("Good").AddBehaviour<Recorder>(log, "good");
    }
    EXPECT_EQ(Take(), (Lines{"good.Awake", "good.OnEnable"}));
}

namespace {
// Fields hands the list to a visitor by name, which is how copying finds the handles inside it and
// points them at the copied objects.
struct Owner : Behaviour {
    ActionList onDie;
    template <class V>
    void Fields(V& v) {
        v("onDie", onDie);
    }
};
} // namespace

TEST_F(EdgeTest, ActionListsSendMessagesToRemappedTargets) {
    SceneObject& root = scene.CreateTemplate("Enemy");
    SceneObject& smoke = scene.CreateObject("Smoke", &root);
    smoke.AddBehaviour<Messenger>();
    SceneObject& mark = scene.CreateObject("Mark", &root);
    Owner& owner = root.AddBehaviour<Owner>();
    // The first two targets lie inside the template, so a copy must get its own versions of them.
    // The third handle was never set and has nothing to act on.
    owner.onDie = {{smoke.Handle(), "Hit", ""}, {mark.Handle(), "SetActive", "false"}, {ObjectHandle(), "Hit", ""}};

    SceneObject& copy = scene.Instantiate(root);
    Owner* copiedOwner = copy.GetBehaviour<Owner>();
    // Two of the three entries have a live target, hence 2. The 5 travels as the message argument
    // and ends up in received.
    EXPECT_EQ(InvokeActions(copiedOwner->onDie, 5), 2);
    EXPECT_EQ(copy.FindChild("Smoke")->GetBehaviour<Messenger>()->received, 5);
    EXPECT_EQ(smoke.GetBehaviour<Messenger>()->received, 0); // the template is untouched
    EXPECT_FALSE(copy.FindChild("Mark")->ActiveSelf());
    // Switching off the copy's Mark must leave the template's alone; a handle that was not
    // remapped would fail here.
    EXPECT_TRUE(mark.ActiveSelf());
}
