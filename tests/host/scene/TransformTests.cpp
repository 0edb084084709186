/*
 * Checks world and local poses of transforms by setting one side and reading the other. The cases
 * use quarter turns about y and a scale of 2, so expected values can be worked out by hand: a turn
 * of 90 takes forward from +z to +x. They cover a parent and child, a change of parent with and
 * without the world pose kept, and the aiming and moving calls.
 */
#include "host/scene/Engine.h"

#include "tests/support/ExpectNear.h"

#include <gtest/gtest.h>

using namespace Host;

namespace {

using MathTest::ExpectNear;

class TransformTest : public testing::Test {
protected:
    Engine engine;
    Scene& scene = engine.GetScene();
};

} // namespace

TEST_F(TransformTest, WorldPoseThroughTheParentChain) {
    SceneObject& parent = scene.CreateObject("P");
    SceneObject& child = scene.CreateObject("C", &parent);
    Transform& p = parent.GetTransform();
    Transform& c = child.GetTransform();
    p.SetPosition({10, 0, 0});
    p.SetRotation(Euler(0, 90, 0));
    p.SetLocalScale({2, 2, 2});
    c.SetLocalPosition({0, 0, 1});

    ExpectNear(c.Position(), {12, 0, 0}); // parent's forward is +x, scaled by 2
    ExpectNear(c.Forward(), VectorRight());
    ExpectNear(c.LossyScale(), {2, 2, 2});
    ExpectNear(p.TransformPoint({0, 0, 1}), {12, 0, 0});
    ExpectNear(p.InverseTransformPoint({12, 0, 0}), {0, 0, 1});
    // A direction only turns with the parent, while the vector on the next line is scaled as well
    // and comes out 2 long.
    ExpectNear(p.TransformDirection({0, 0, 1}), {1, 0, 0});
    ExpectNear(p.TransformVector({0, 0, 1}), {2, 0, 0});
    ExpectNear(p.InverseTransformDirection({1, 0, 0}), {0, 0, 1});

    // The offset from the parent is (0, 4, 0). The turn about y leaves it alone and the scale of 2
    // halves it to (0, 2, 0).
    c.SetPosition({10, 4, 0});
    ExpectNear(c.LocalPosition(), {0, 2, 0});
    // No world rotation under a parent turned by 90 needs a local turn of -90, which is read back
    // as 270.
    c.SetRotation(IdentityQuaternion());
    ExpectNear(c.LocalEulerAngles(), {0, 270, 0});
    ExpectNear(c.EulerAngles(), {0, 0, 0});
}

TEST_F(TransformTest, ReparentKeepingOrNotTheWorldPose) {
    SceneObject& a = scene.CreateObject("A");
    SceneObject& b = scene.CreateObject("B");
    a.GetTransform().SetPosition({5, 0, 0});
    a.GetTransform().SetRotation(Euler(0, 90, 0));
    b.GetTransform().SetPosition({5, 0, 3});
    b.GetTransform().SetLocalScale({2, 2, 2});

    // B lies 3 along world +z from A. With A turned by 90, world +z is A's own -x, hence the local
    // position (-3, 0, 0) below.
    b.SetParent(&a, true);
    ExpectNear(b.GetTransform().Position(), {5, 0, 3});
    ExpectNear(b.GetTransform().Forward(), VectorForward());
    ExpectNear(b.GetTransform().LossyScale(), {2, 2, 2});
    ExpectNear(b.GetTransform().LocalPosition(), {-3, 0, 0});

    b.SetParent(nullptr, false); // locals kept, so the world pose changes
    ExpectNear(b.GetTransform().Position(), {-3, 0, 0});
}

TEST_F(TransformTest, LookAtTranslateRotate) {
    Transform& t = scene.CreateObject("T").GetTransform();
    t.SetPosition({1, 0, 1});
    t.LookAt({1, 0, 5});
    ExpectNear(t.Forward(), VectorForward());
    t.LookAt({5, 0, 1});
    ExpectNear(t.Forward(), VectorRight());
    t.LookAt({1, 0, 1}); // its own position: no change, no NaN
    ExpectNear(t.Forward(), VectorRight());

    t.Translate({0, 0, 2}); // along its own forward (+x now)
    ExpectNear(t.Position(), {3, 0, 1});
    // World space ignores the facing: z goes from 1 to 3 and x stays.
    t.Translate({0, 0, 2}, Space::World);
    ExpectNear(t.Position(), {3, 0, 3});
    t.Rotate({0, 90, 0}); // self space: forward +x turns to -z
    ExpectNear(t.Forward(), VectorBack());
    // An all-zero quaternion holds no rotation and is taken as identity. The transform faced -z
    // before, so facing +z shows that the old rotation was replaced, not kept.
    t.SetRotation(MakeQuaternion(0, 0, 0, 0));
    ExpectNear(t.Forward(), VectorForward());
}
