/*
 * Checks the scene's list of enabled behaviours of one type, read through Tracked, against the
 * lifecycle of the objects that hold them. Each table case builds a small street of lamps, makes
 * one change and compares the lamp names with an expected list and with a fresh search of the
 * scene. Two single tests follow: one for the order of several behaviours on one object, one for
 * the version number that tells callers the structure has changed. Destruction shows only after a
 * frame has run, so those cases run one before they are compared.
 */
#include "host/scene/Engine.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace Host;

namespace {

// StreetLamp derives from Lamp, so a query for Lamp has to return it too; Bench is unrelated and
// must not show up among the lamps.
struct Lamp : Behaviour {};
struct StreetLamp : Lamp {};
struct Bench : Behaviour {};

// Object names of the tracked lamps, in the registry's order.
std::vector<std::string> Names(const Scene& scene) {
    std::vector<std::string> names;
    for (Lamp* lamp : scene.Tracked<Lamp>()) names.push_back(lamp->Object().Name());
    return names;
}

// The registry holds the same lamps, in the same order, as a search of the scene would find.
std::vector<std::string> Searched(const Scene& scene) {
    std::vector<std::string> names;
    // The Enabled test is needed for the comparison: a lamp switched off on an active object must
    // be missing from both lists.
    for (Lamp* lamp : scene.FindAll<Lamp>())
        if (lamp->Enabled()) names.push_back(lamp->Object().Name());
    return names;
}

// The tree is North with A and B, then South with C, so a parent-first walk gives A, B, C. Members
// initialise in declaration order: the engine must precede the scene reference, parents their
// children, and siblings stand in the order they are created.
struct Street {
    Engine engine;
    Scene& scene = engine.GetScene();
    SceneObject& north = scene.CreateObject("North");
    SceneObject& south = scene.CreateObject("South");
    SceneObject& a = scene.CreateObject("A", &north);
    SceneObject& b = scene.CreateObject("B", &north);
    SceneObject& c = scene.CreateObject("C", &south);
    Street() {
        a.AddBehaviour<Lamp>();
        b.AddBehaviour<StreetLamp>();
        b.AddBehaviour<Bench>();
        c.AddBehaviour<Lamp>();
    }
};

// One row of the table. The name becomes part of the test's name, so it may hold only characters
// that googletest accepts there, and no two rows may share one.
struct Case {
    const char* name;
    std::function<void(Street&)> change;
    std::vector<std::string> expected;
};

class TrackedBehavioursTest : public ::testing::TestWithParam<Case> {};

TEST_P(TrackedBehavioursTest, FollowsTheLifecycleInHierarchyOrder) {
    // Runs the change twice, each time on a new Street. With the early query the registry has to
    // follow the change as it happens; without it, the first query comes afterwards and has to
    // give the same list.
    for (bool askedFirst : {true, false}) {
        SCOPED_TRACE(askedFirst ? "registry made before the change" : "registry made after the change");
        Street street;
        if (askedFirst) {
            EXPECT_EQ(Names(street.scene), (std::vector<std::string>{"A", "B", "C"}));
        }
        GetParam().change(street);
        EXPECT_EQ(Names(street.scene), GetParam().expected);
        EXPECT_EQ(Names(street.scene), Searched(street.scene));
    }
}

// The expected lists follow from a parent-first walk of the tree after the change. Moving A under
// C, for example, leaves North with B and South with C, which now holds A: B, C, A.
INSTANTIATE_TEST_SUITE_P(
    Changes, TrackedBehavioursTest,
    ::testing::Values(Case{"Nothing", [](Street&) {}, {"A", "B", "C"}},
                      Case{
                          "DisabledLeaves", [](Street& s) { s.a.GetBehaviour<Lamp>()->SetEnabled(false); }, {"B", "C"}},
                      Case{"InactiveParentTakesItsChildren", [](Street& s) { s.north.SetActive(false); }, {"C"}},
                      Case{"ReactivatedComesBackInPlace",
                           [](Street& s) {
                               // Off and on again must put A and B back ahead of C; a registry
                               // that appended on activation would give C first.
                               s.north.SetActive(false);
                               s.north.SetActive(true);
                           },
                           {"A", "B", "C"}},
                      Case{"ReparentedMovesInOrder", [](Street& s) { s.a.SetParent(&s.c); }, {"B", "C", "A"}},
                      Case{"NewChildGoesAfterItsSiblings",
                           [](Street& s) { s.scene.CreateObject("D", &s.north).AddBehaviour<Lamp>(); },
                           {"A", "B", "D", "C"}},
                      Case{"DestroyedLeavesAtTheFrameEnd",
                           [](Street& s) {
                               s.scene.Destroy(s.b);
                               s.engine.RunFrame(0.016);
                           },
                           {"A", "C"}},
                      Case{"DestroyedBehaviourLeaves",
                           [](Street& s) {
                               // Only the behaviour is destroyed here, not its object.
                               s.scene.Destroy(*s.c.GetBehaviour<Lamp>());
                               s.engine.RunFrame(0.016);
                           },
                           {"A", "B"}},
                      Case{"EarlierSiblingDestroyedKeepsTheOrder",
                           [](Street& s) {
                               // With A gone, North holds B and then the new E. Moving B behind C
                               // under South leaves E, C, B, so positions noted before the removal
                               // can't be relied on.
                               s.scene.Destroy(s.a);
                               s.engine.RunFrame(0.016);
                               s.scene.CreateObject("E", &s.north).AddBehaviour<Lamp>();
                               s.b.SetParent(&s.south);
                           },
                           {"E", "C", "B"}},
                      Case{"CopyJoins", [](Street& s) { s.scene.Instantiate(s.south); }, {"A", "B", "C", "C"}},
                      Case{"TemplatesStayOut",
                           [](Street& s) { s.scene.CreateTemplate("Spare").AddBehaviour<Lamp>(); },
                           {"A", "B", "C"}}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

TEST(TrackedBehaviours, AnObjectsBehavioursKeepComponentOrder) {
    Engine engine;
    SceneObject& pole = engine.GetScene().CreateObject("Pole");
    StreetLamp& first = pole.AddBehaviour<StreetLamp>();
    Lamp& second = pole.AddBehaviour<Lamp>();
    first.SetEnabled(false);
    first.SetEnabled(true); // re-enabled: back before the second, not at the end
    std::vector<Lamp*> order;
    engine.GetScene().Tracked<Lamp>().CopyTo(order);
    // Compares addresses, not names, as both lamps sit on the same object.
    EXPECT_EQ(order, (std::vector<Lamp*>{&first, &second}));
    EXPECT_EQ(engine.GetScene().Tracked<Bench>().Size(), 0u);
}

TEST(TrackedBehaviours, StructureVersionMovesWithTheHierarchyOnly) {
    Engine engine;
    Scene& scene = engine.GetScene();
    SceneObject& parent = scene.CreateObject("Parent");
    SceneObject& child = scene.CreateObject("Child");
    uint64_t seen = scene.StructureVersion();
    // Each call compares with the version last seen and then stores the current one, so it reports
    // only what changed since the previous call. Setup therefore doesn't count.
    const auto moved = [&] {
        const bool changed = scene.StructureVersion() != seen;
        seen = scene.StructureVersion();
        return changed;
    };
    child.GetTransform().SetLocalPosition({1, 2, 3});
    EXPECT_FALSE(moved());
    child.SetParent(&parent);
    EXPECT_TRUE(moved());
    parent.SetActive(false);
    EXPECT_TRUE(moved());
    // Parenting, activation and adding a behaviour all move the version; a changed position or a
    // plain frame doesn't.
    child.AddBehaviour<Bench>();
    EXPECT_TRUE(moved());
    engine.RunFrame(0.016);
    EXPECT_FALSE(moved());
}

} // namespace
