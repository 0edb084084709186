/*
 * Covers how handles to objects and behaviours resolve, how lookups treat inactive objects, and
 * how a template or live object is copied. Copying walks the fields a behaviour lists in Fields,
 * so that handles pointing inside the source lead to the matching parts of the copy, while handles
 * to the outside stay as they are. Destruction is carried out at the end of a frame, so the tests
 * run a frame before they expect a handle to read as destroyed.
 */
#include "Recorder.h"

#include "host/scene/Engine.h"

#include <gtest/gtest.h>

using namespace Host;
using Lines = std::vector<std::string>;

namespace {

// Serves as the plain component in these tests: something to point a typed handle at, with one
// value whose copy can be checked.
struct Wheel : Behaviour {
    float radius = 0.5f;
    template <class V>
    void Fields(V& v) {
        v("radius", radius);
    }
};

// Points at parts of its own template and at something outside it.
struct Car : Behaviour {
    ObjectHandle body;
    ComponentHandle<Wheel> wheel;
    std::vector<ObjectHandle> parts;
    ObjectHandle outside;
    // A nested struct with its own Fields checks that remapping goes down into members and does
    // not stop at the behaviour itself.
    struct Seat {
        ObjectHandle anchor;
        template <class V>
        void Fields(V& v) {
            v("anchor", anchor);
        }
    } seat;
    bool sawCopyAtAwake = false;

    template <class V>
    void Fields(V& v) {
        v("body", body);
        v("wheel", wheel);
        v("parts", parts);
        v("outside", outside);
        v("seat", seat);
    }
    void Awake() override {
        SceneObject* target = body.Get();
        // True just when body already points at this object's own child. It is recorded in Awake
        // to prove that handles are remapped before the first callback of the copy.
        sawCopyAtAwake = target && target->Parent() == &Object();
    }
};

// The deleted copy constructor makes Instantiate fail on this type; the default constructor has to
// be spelled out because declaring a copy constructor suppresses it.
struct NotCopyable : Behaviour {
    NotCopyable() = default;
    NotCopyable(const NotCopyable&) = delete;
};

struct Base : Behaviour {};
struct Derived : Base {};

class SceneTestBase : public testing::Test {
protected:
    // Lets an exception from a callback reach the test instead of ending up as a log line.
    SceneTestBase() { scene.SetRethrow(true); }
    SceneTest::Log log; // before the engine: teardown still writes to it
    Engine engine;
    Scene& scene = engine.GetScene();
};

} // namespace

using HandleTest = SceneTestBase;
using InstantiateTest = SceneTestBase;

TEST_F(HandleTest, HandlesAnswerDestroyedAndSurviveSlotReuse) {
    SceneObject& object = scene.CreateObject("A");
    Wheel& wheel = object.AddBehaviour<Wheel>();
    const ObjectHandle handle = object.Handle();
    const ComponentHandle<Wheel> wheelHandle = object.GetHandle<Wheel>();
    // A typed handle converts to a handle of its base and still finds the same instance.
    const ComponentHandle<Behaviour> asBase = wheelHandle;
    EXPECT_EQ(handle.Get(), &object);
    EXPECT_EQ(wheelHandle.Get(), &wheel);
    EXPECT_EQ(asBase.Get(), &wheel);
    EXPECT_FALSE(ObjectHandle().IsDestroyed()); // never set is not destroyed
    EXPECT_FALSE(ObjectHandle().IsAlive());

    scene.Destroy(object);
    // Destroy only files the request; the object goes when the frame ends.
    engine.RunFrame(0.016);
    EXPECT_TRUE(handle.IsDestroyed());
    EXPECT_EQ(handle.Get(), nullptr);
    EXPECT_TRUE(wheelHandle.IsDestroyed());
    // Get answers null for a destroyed target, whereas dereferencing throws, so code that expects
    // a target to vanish should use Get.
    EXPECT_THROW(*handle, std::logic_error);

    // A new object may take the freed slot: the old handle still reads destroyed.
    SceneObject& other = scene.CreateObject("B");
    other.AddBehaviour<Wheel>();
    // Both handles now share an index, so the index alone can't tell old from new; the generation
    // stored beside it does.
    EXPECT_EQ(other.Handle().Index(), handle.Index());
    EXPECT_TRUE(handle.IsDestroyed());
    EXPECT_TRUE(wheelHandle.IsDestroyed());
    EXPECT_NE(other.InstanceId(), 0);
}

TEST_F(HandleTest, TypedHandlesAndQueries) {
    SceneObject& root = scene.CreateObject("Root");
    SceneObject& hidden = scene.CreateObject("Hidden", &root, false);
    SceneObject& shown = scene.CreateObject("Shown", &root);
    Derived& inHidden = hidden.AddBehaviour<Derived>();
    Derived& inShown = shown.AddBehaviour<Derived>();
    Wheel& wheel = root.AddBehaviour<Wheel>();
    inShown.SetEnabled(false); // disabled ones are still found

    // Hidden is the earlier child but inactive, so the search passes over it and finds the one in
    // Shown. With true, inactive objects count and the earlier child wins.
    EXPECT_EQ(root.GetBehaviourInChildren<Base>(), &inShown);
    EXPECT_EQ(root.GetBehaviourInChildren<Base>(true), &inHidden);
    // Being disabled does not hide a behaviour from lookups, being on an inactive object does: one
    // match here, two with the flag.
    EXPECT_EQ(root.GetBehavioursInChildren<Base>().size(), 1u);
    EXPECT_EQ(root.GetBehavioursInChildren<Base>(true).size(), 2u);
    Wheel& hiddenWheel = hidden.AddBehaviour<Wheel>();
    EXPECT_EQ(hidden.GetBehaviourInParent<Wheel>(), &wheel); // skips itself, being inactive
    EXPECT_EQ(hidden.GetBehaviourInParent<Wheel>(true), &hiddenWheel);
    EXPECT_EQ(shown.GetBehaviourInParent<Wheel>(), &wheel);
    EXPECT_EQ(scene.FindFirst<Derived>(), &inShown);
    // Lookups by path follow the same rule as those by type: an inactive object is found on
    // request, not by default.
    EXPECT_EQ(scene.FindObject("Root/Hidden"), nullptr);
    EXPECT_EQ(scene.FindObject("Root/Hidden", true), &hidden);
    // A bare name also finds an object that is not a root.
    EXPECT_EQ(scene.FindObject("Shown"), &shown);

    // A derived handle converts to its base; a base handle to the wrong type resolves to nothing.
    ComponentHandle<Base> base = shown.GetHandle<Derived>();
    EXPECT_EQ(base.Get(), &inShown);
    ComponentHandle<Behaviour> any = wheel.Handle();
    // Scene, index and generation are enough to rebuild a handle. The type is checked on Get,
    // which is why the Derived handle built from the same three values below gives null.
    ComponentHandle<Wheel> back(any.GetScene(), any.Index(), any.Generation());
    EXPECT_EQ(back.Get(), &wheel);
    ComponentHandle<Derived> wrong(any.GetScene(), any.Index(), any.Generation());
    EXPECT_EQ(wrong.Get(), nullptr);

    // All of a base type in component order, and get-or-add.
    shown.AddBehaviour<Base>();
    // Both the Derived and the newly added Base count as a Base.
    EXPECT_EQ(shown.GetBehaviours<Base>().size(), 2u);
    EXPECT_EQ(&shown.GetOrAddBehaviour<Derived>(), &inShown);
    // Still two: GetOrAddBehaviour found the existing Derived and added nothing.
    EXPECT_EQ(shown.BehaviourCount(), 2);
    EXPECT_EQ(&root.GetOrAddBehaviour<Wheel>(), &wheel);
}

// A lookup among an object's behaviours is kept until its version moves:
// it moves with that object's own adds and removals only.
TEST_F(HandleTest, BehavioursVersionMovesWithTheObjectsOwnBehaviours) {
    SceneObject& car = scene.CreateObject("Car");
    SceneObject& other = scene.CreateObject("Other", &car);
    uint64_t version = car.BehavioursVersion();
    // Stores the version it has just read, so each call answers for the time since the previous
    // call. The order of the checks below matters for that reason.
    const auto moved = [&] {
        const bool changed = car.BehavioursVersion() != version;
        version = car.BehavioursVersion();
        return changed;
    };
    Wheel& wheel = car.AddBehaviour<Wheel>();
    EXPECT_TRUE(moved()) << "add";
    other.AddBehaviour<Wheel>();
    scene.CreateObject("Elsewhere").AddBehaviour<Base>();
    wheel.SetEnabled(false);
    car.SetActive(false);
    car.SetActive(true);
    engine.RunFrame(1.0 / 60.0);
    EXPECT_FALSE(moved()) << "other objects' behaviours, switching on and off";
    // The removal is not done yet, so a cached lookup stays valid until the end of the frame and
    // must be refreshed after it.
    scene.Destroy(wheel);
    EXPECT_FALSE(moved()) << "a destroy is carried out at the frame's end";
    engine.RunFrame(1.0 / 60.0);
    EXPECT_TRUE(moved()) << "destroyed";
    EXPECT_EQ(car.GetBehaviour<Wheel>(), nullptr);
}

TEST_F(InstantiateTest, InternalReferencesPointAtTheCopy) {
    SceneObject& outside = scene.CreateObject("Outside");
    SceneObject& car = scene.CreateTemplate("Car");
    SceneObject& body = scene.CreateObject("Body", &car);
    SceneObject& wheelObject = scene.CreateObject("Wheel", &body);
    wheelObject.AddBehaviour<Wheel>().radius = 0.7f;
    Car& logic = car.AddBehaviour<Car>();
    // The handles cover a child, a grandchild's component, a list, a nested struct and an object
    // outside the template, so each kind is checked on the copy.
    logic.body = body.Handle();
    logic.wheel = wheelObject.GetHandle<Wheel>();
    logic.parts = {body.Handle(), wheelObject.Handle()};
    logic.outside = outside.Handle();
    logic.seat.anchor = wheelObject.Handle();
    EXPECT_EQ(car.Tag(), ""); // untagged until set
    car.SetTag("Vehicle");
    car.SetLayer(9);

    EXPECT_FALSE(car.ActiveInHierarchy());
    EXPECT_EQ(scene.FindFirst<Car>(true), nullptr); // templates are not in the scene
    // Only Outside counts; the template and its two descendants do not.
    EXPECT_EQ(scene.ObjectCount(), 1);

    // An all-zero quaternion is no rotation at all, yet it is accepted here and taken as identity.
    SceneObject& copy = scene.Instantiate(car, Vector3(1, 2, 3), MakeQuaternion(0, 0, 0, 0));
    Car* copied = copy.GetBehaviour<Car>();
    ASSERT_NE(copied, nullptr);
    EXPECT_EQ(copy.Name(), "Car");
    EXPECT_EQ(copy.Tag(), "Vehicle");
    EXPECT_EQ(copy.Layer(), 9);
    EXPECT_TRUE(copy.ActiveInHierarchy());
    EXPECT_TRUE(copied->sawCopyAtAwake);
    SceneObject* copiedBody = copy.FindChild("Body");
    SceneObject* copiedWheel = copy.FindChild("Body/Wheel");
    ASSERT_TRUE(copiedBody && copiedWheel);
    EXPECT_EQ(copied->body.Get(), copiedBody);
    EXPECT_EQ(copied->wheel.Get(), copiedWheel->GetBehaviour<Wheel>());
    EXPECT_FLOAT_EQ(copied->wheel->radius, 0.7f);
    EXPECT_EQ(copied->parts[1].Get(), copiedWheel);
    EXPECT_EQ(copied->seat.anchor.Get(), copiedWheel);
    // Outside is not part of the template, so the copy shares the target instead of getting a new
    // one.
    EXPECT_EQ(copied->outside.Get(), &outside);
    EXPECT_EQ(logic.body.Get(), &body); // the template keeps its own
    EXPECT_EQ(copy.GetTransform().Position(), Vector3(1, 2, 3));
    EXPECT_FLOAT_EQ(copy.GetTransform().Rotation().w, 1.0f); // zero rotation = identity
    // Outside plus the three copied objects: car, body and wheel.
    EXPECT_EQ(scene.ObjectCount(), 4);
}

TEST_F(InstantiateTest, CopiesInheritActiveStateAndPoseRules) {
    SceneObject& original = scene.CreateTemplate("Lamp");
    original.SetActive(false);
    original.AddBehaviour<SceneTest::Recorder>(log, "lamp");
    original.GetTransform().SetLocalPosition({5, 0, 0});

    SceneObject& parent = scene.CreateObject("Parent");
    parent.GetTransform().SetPosition({0, 10, 0});
    // With a parent given, the copy keeps its local pose: (5, 0, 0) under a parent at (0, 10, 0)
    // lands at (5, 10, 0).
    SceneObject& copy = scene.Instantiate(original, &parent);
    EXPECT_FALSE(copy.ActiveSelf());
    // The copy takes over the template's inactive flag, so nothing awakes until SetActive below.
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(copy.GetTransform().LocalPosition(), Vector3(5, 0, 0));
    EXPECT_EQ(copy.GetTransform().Position(), Vector3(5, 10, 0));
    copy.SetActive(true);
    EXPECT_EQ(log, (Lines{"lamp.Awake", "lamp.OnEnable"}));

    // A live object copied without a parent lands at the original's world pose.
    SceneObject& live = scene.CreateObject("Live", &parent);
    live.GetTransform().SetLocalPosition({1, 0, 0});
    SceneObject& liveCopy = scene.Instantiate(live);
    EXPECT_EQ(liveCopy.Parent(), nullptr);
    // World position is what carries over: the parent's (0, 10, 0) plus the local (1, 0, 0).
    // Keeping the local pose would have given (1, 0, 0).
    EXPECT_EQ(liveCopy.GetTransform().Position(), Vector3(1, 10, 0));

    // By behaviour: returns the copy's matching behaviour.
    Wheel& wheel = live.AddBehaviour<Wheel>();
    // The whole object is copied, not just the behaviour, and the result refers to the wheel on
    // the new object.
    Wheel& copiedWheel = scene.Instantiate(wheel);
    EXPECT_NE(&copiedWheel, &wheel);
    EXPECT_EQ(copiedWheel.Object().Name(), "Live");
}

TEST_F(InstantiateTest, AnUncopyableBehaviourFailsCleanly) {
    SceneObject& original = scene.CreateTemplate("T");
    scene.CreateObject("Child", &original);
    original.AddBehaviour<NotCopyable>();
    const int before = scene.ObjectCount();
    EXPECT_THROW(scene.Instantiate(original), std::logic_error);
    // The count is back where it was, so a failed copy leaves no half-made objects in the scene.
    EXPECT_EQ(scene.ObjectCount(), before);
}

TEST_F(HandleTest, ReparentingRulesAndChildOrder) {
    SceneObject& a = scene.CreateObject("A");
    SceneObject& b = scene.CreateObject("B", &a);
    SceneObject& c = scene.CreateObject("C", &a);
    SceneObject& templ = scene.CreateTemplate("T");
    EXPECT_EQ(a.Child(0), &b);
    EXPECT_EQ(a.Child(1), &c);
    EXPECT_EQ(c.SiblingIndex(), 1);
    // Each of these is refused: a parent below its own child, an object under itself, and a scene
    // object under a template. The hierarchy stays a tree and templates stay apart from the scene.
    EXPECT_THROW(a.SetParent(&b), std::invalid_argument);
    EXPECT_THROW(a.SetParent(&a), std::invalid_argument);
    EXPECT_THROW(a.SetParent(&templ), std::invalid_argument);
    b.SetParent(nullptr);
    EXPECT_EQ(a.ChildCount(), 1);
    // An object moved to the root goes to the end of the root list.
    EXPECT_EQ(scene.RootObjects().back(), &b);
    b.SetParent(&a);
    // B was child 0 before it left; it comes back behind C, because a new child is appended and
    // its old place is not kept.
    EXPECT_EQ(a.Child(1), &b);
    EXPECT_EQ(b.Path(), "A/B");
    // Layer 31 is the highest that could pass if 32 is the first one refused; the copy test uses
    // 9.
    EXPECT_THROW(a.SetLayer(32), std::out_of_range);
}
