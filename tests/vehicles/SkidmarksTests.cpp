#include "core/bridge/MonoLink.h"
#include "host/log/Log.h"
#include "host/physics/BoxCollider.h"
#include "host/physics/PhysicsScene.h"
#include "host/physics/Rigidbody.h"
#include "host/physics/WheelCollider.h"
#include "host/render/MeshRenderer.h"
#include "host/scene/Engine.h"
#include "host/scene/Scene.h"
#include "host/scene/SceneObject.h"
#include "vehicles/skidmarks/Skidmarks.h"
#include "vehicles/skidmarks/WheelSkid.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>

using namespace Kestrine;
using Host::Vector3;

namespace {

const Vector3 kUp(0.0f, 1.0f, 0.0f);

struct RingFixture : ::testing::Test {
    Host::Engine engine;
    Skidmarks& marks = engine.GetScene().CreateObject("Skidmarks").AddBehaviour<Skidmarks>();
    void SetUp() override { engine.RunHeadless(1); }

    std::array<uint32_t, 6> Quad(int k) const {
        std::array<uint32_t, 6> q{};
        for (size_t i = 0; i < 6; ++i) q[i] = marks.MarksMesh()->indices[static_cast<size_t>(k) * 6 + i];
        return q;
    }
    // A section that draws nothing: its triangles have no area.
    bool Collapsed(int k) const {
        const auto q = Quad(k);
        return std::all_of(q.begin(), q.end(), [&](uint32_t i) { return i == q[0]; });
    }
    int Add(float z, int last, float x = 0.0f) { return marks.AddSkidMark(Vector3(x, 0, z), kUp, 1.0f, last); }
};

} // namespace

TEST_F(RingFixture, OpacityBecomesTheMarksAlpha) {
    struct Case {
        float opacity;
        int index;     // returned
        uint8_t alpha; // of the section written
    };
    // 1/20 is a skid of skidFXSpeed at maxSkidIntensity 20: alpha 12.
    const Case cases[] = {{1.0f / 20.0f, 0, 12}, {2.0f, 1, 255}, {0.5f, 2, 127}, {-0.5f, -1, 0}, {0.001f, -1, 0}};
    for (const Case& c : cases) {
        const int before = marks.MarkIndex();
        EXPECT_EQ(marks.AddSkidMark(Vector3(10.0f * static_cast<float>(before), 0, 0), kUp, c.opacity, -1), c.index)
            << c.opacity;
        if (c.index < 0) {
            EXPECT_EQ(marks.MarkIndex(), before) << c.opacity;
            continue;
        }
        EXPECT_EQ(marks.Section(c.index).Colour.a, c.alpha) << c.opacity;
        EXPECT_EQ(marks.Section(c.index).Colour.r, 0) << c.opacity;
    }
}

TEST_F(RingFixture, StripsJoinWithinRootTenAndBreakBeyond) {
    const int first = Add(0.0f, -1);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(marks.Section(0).LastIndex, -1);
    EXPECT_FLOAT_EQ(marks.Section(0).Pos.y, Skidmarks::GROUND_OFFSET);
    EXPECT_TRUE(Collapsed(0)) << "a strip's first section draws nothing";
    // Under a metre from the strip's last section: nothing new, the strip kept.
    EXPECT_EQ(Add(0.9f, first), first);
    EXPECT_EQ(marks.MarkIndex(), 1);
    const int second = Add(3.0f, first); // 3 m: within sqrt(10)
    EXPECT_EQ(second, 1);
    EXPECT_EQ(marks.Section(1).LastIndex, 0);
    EXPECT_FALSE(Collapsed(1));
    // The quad runs from the first section's edges to the second's, 0.3 m wide.
    const Host::Mesh& mesh = *marks.MarksMesh();
    EXPECT_FLOAT_EQ(Host::Distance(mesh.vertices[4], mesh.vertices[5]), Skidmarks::MARK_WIDTH);
    EXPECT_FLOAT_EQ(mesh.vertices[4].z, 0.0f);
    EXPECT_FLOAT_EQ(mesh.vertices[6].z, 3.0f);
    EXPECT_EQ(mesh.colors[6].a, 1.0f);
    EXPECT_EQ(marks.Tangents()[6], Host::Vector4(marks.Section(1).Tangent));
    EXPECT_EQ(marks.Uvs()[7], Host::Vector2(1, 1));
    const int broken = Add(6.2f, second); // 3.2 m: beyond sqrt(10), a new strip
    EXPECT_EQ(marks.Section(broken).LastIndex, -1);
    EXPECT_TRUE(Collapsed(broken));
}

TEST_F(RingFixture, TheTwentyFifthSectionOverwritesTheFirstAndAnOverwrittenQuadGoes) {
    int last = -1;
    for (int i = 0; i < Skidmarks::MAX_MARKS; ++i) last = Add(2.0f * static_cast<float>(i), last);
    EXPECT_EQ(last, Skidmarks::MAX_MARKS - 1);
    EXPECT_EQ(marks.MarkIndex(), 0);
    // The strip goes on through the ring.
    last = Add(2.0f * Skidmarks::MAX_MARKS, last);
    EXPECT_EQ(last, 0);
    EXPECT_EQ(marks.Section(0).LastIndex, Skidmarks::MAX_MARKS - 1);
    EXPECT_FALSE(Collapsed(0));
    // Section 1 drew a quad; another wheel's new strip overwrites it, and
    // the old quad must not stay drawn in its place.
    ASSERT_FALSE(Collapsed(1));
    EXPECT_EQ(Add(0.0f, -1, 40.0f), 1);
    EXPECT_TRUE(Collapsed(1));
}

TEST_F(RingFixture, TheMeshIsHandedOverWithWideBoundsDrawnBlendedWithoutShadows) {
    Add(0.0f, -1);
    Add(2.0f, 0);
    engine.RunHeadless(1);
    const Host::MeshRenderer* renderer = marks.Object().GetBehaviour<Host::MeshRenderer>();
    ASSERT_NE(renderer, nullptr);
    EXPECT_EQ(renderer->mesh, marks.MarksMesh());
    EXPECT_EQ(renderer->mesh->bounds.extents, Vector3(5000.0f));
    EXPECT_EQ(renderer->mesh->vertices.size(), 96u);
    EXPECT_EQ(renderer->mesh->indices.size(), 144u);
    EXPECT_FALSE(renderer->castShadows);
    EXPECT_FALSE(renderer->receiveShadows);
    ASSERT_NE(renderer->SharedMaterial(), nullptr);
    EXPECT_EQ(renderer->SharedMaterial()->blend, Host::BlendMode::Transparent);
    EXPECT_LT(renderer->SharedMaterial()->MainColor().r, 0.2f);
}

TEST(Skidmarks, IsPutAtTheOriginWithAWarning) {
    Host::Engine engine;
    Host::LogCapture log;
    Host::SceneObject& o = engine.GetScene().CreateObject("Skidmarks", nullptr, false);
    o.GetTransform().SetPosition(Vector3(1, 0, 0));
    o.AddBehaviour<Skidmarks>();
    o.SetActive(true);
    EXPECT_EQ(o.GetTransform().Position(), Vector3(0.0f));
    EXPECT_NE(log.Text().find("Skidmarks transform must be at 0,0,0. Setting it to zero now."), std::string::npos);
}

TEST(WheelSkid, SpinCountsFullyAtStandstillAndNotAtTheSpeedLimit) {
    WheelSkid skid; // defaults: slip x10, limit 10 m/s
    struct Case {
        float lateral, forward, wheelSpeed, amount;
    };
    const Case cases[] = {
        {0.0f, 0.0f, 0.1f, 1.0f},   // spinning at rest: skidFXSpeed exactly
        {0.5f, 0.0f, 0.0f, 0.5f},   // sideways only
        {0.0f, 5.0f, 6.0f, 5.0f},   // half the limit: half the spin
        {0.0f, 10.0f, 20.0f, 0.0f}, // at the limit: no spin counts
        {2.0f, -12.0f, 0.0f, 2.0f}, // reversing past the limit
    };
    for (const Case& c : cases)
        EXPECT_NEAR(skid.SkidAmount(c.lateral, c.forward, c.wheelSpeed), c.amount, 1e-5f)
            << c.lateral << " " << c.forward << " " << c.wheelSpeed;
}

// A wheel of a body sliding sideways lays a strip; between sections (less
// than a metre on) the skid event still fires every frame.
TEST(WheelSkid, ASlidingWheelLaysAStripAndRaisesItsEventEveryFrame) {
    Host::Engine engine;
    Host::PhysicsScene physics(engine);
    Host::Scene& scene = engine.GetScene();
    Host::SceneObject& floor = scene.CreateObject("Floor");
    floor.GetTransform().SetPosition(Vector3(0, -0.5f, 0));
    floor.AddBehaviour<Host::BoxCollider>().SetSize(Vector3(200, 1, 200));
    Skidmarks& marks = scene.CreateObject("Skidmarks").AddBehaviour<Skidmarks>();
    Host::SceneObject& body = scene.CreateObject("Body", nullptr, false);
    body.GetTransform().SetPosition(Vector3(0, 0.6f, 0));
    Host::Rigidbody& rb = body.AddBehaviour<Host::Rigidbody>();
    rb.SetMass(1000.0f);
    body.AddBehaviour<Host::BoxCollider>().SetSize(Vector3(1.0f, 0.3f, 1.0f));
    WheelSkid* skid = nullptr;
    for (float x : {-0.5f, 0.5f})
        for (float z : {-0.5f, 0.5f}) {
            Host::SceneObject& w = scene.CreateObject("Wheel", &body);
            w.GetTransform().SetLocalPosition(Vector3(x, -0.2f, z));
            w.AddBehaviour<Host::WheelCollider>().SetGrip(0.05f, 0.05f); // ice: it keeps sliding
            skid = &w.AddBehaviour<WheelSkid>();
            skid->rb = HandleOf(rb);
        }
    int raised = 0;
    skid->AddSkidHandler(7, [&] { ++raised; });
    skid->AddSkidHandler(7, [&] { ++raised; }); // the same owner again replaces its handler
    body.SetActive(true);
    engine.RunHeadless(60);
    EXPECT_EQ(raised, 0) << "no controller yet: no marks";
    skid->skidmarksController = HandleOf(marks);
    rb.SetVelocity(Vector3(6, 0, 0));
    const int before = marks.MarkIndex();
    engine.RunHeadless(20); // a third of a second
    EXPECT_EQ(raised, 20);
    const int laid = marks.MarkIndex() - before;
    EXPECT_GE(laid, 1);
    EXPECT_LT(laid, 10) << "a section needs a metre of travel";
    EXPECT_NE(skid->LastSkid(), -1);
    EXPECT_NE(marks.Section(skid->LastSkid()).LastIndex, -1) << "the strip runs on";
}
