// One physics step of a scene like the demo city: a static 60 x 60 m floor
// box, N static voxel-building meshes standing on it, a few dynamic bodies
// (some resting, some rolling, one falling again and again) and a kinematic
// mover carrying a trigger. The rival is the same step with pairs of two
// static colliders tested too, as the world did before it filtered them.
#include "host/physics/CollisionMesh.h"
#include "host/physics/PhysicsWorld.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace {
using namespace Host;

Pose At(float x, float y, float z) { return Pose{Vector3(x, y, z), IdentityQuaternion()}; }

// The surface of a w x h x d block, one quad per metre on every side, as the
// voxel mesher gives a plain building; its bottom sits at y = 0.
std::shared_ptr<const CollisionMesh> Building(int w, int h, int d) {
    std::vector<Vector3> vertices;
    std::vector<uint32_t> indices;
    auto quad = [&](Vector3 o, Vector3 u, Vector3 v) {
        auto base = static_cast<uint32_t>(vertices.size());
        vertices.insert(vertices.end(), {o, o + u, o + u + v, o + v});
        indices.insert(indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
    };
    const Vector3 x(1, 0, 0), y(0, 1, 0), z(0, 0, 1);
    for (int a = 0; a < w; ++a)
        for (int b = 0; b < h; ++b) {
            quad(Vector3(a, b, 0), y, x);
            quad(Vector3(a, b, d), x, y);
        }
    for (int a = 0; a < d; ++a)
        for (int b = 0; b < h; ++b) {
            quad(Vector3(0, b, a), z, y);
            quad(Vector3(w, b, a), y, z);
        }
    for (int a = 0; a < w; ++a)
        for (int b = 0; b < d; ++b) {
            quad(Vector3(a, 0, b), x, z);
            quad(Vector3(a, h, b), z, x);
        }
    for (Vector3& p : vertices) p -= Vector3(w * 0.5f, 0.0f, d * 0.5f);
    return CollisionMesh::Bake(vertices, indices, false);
}

struct DemoLikeScene {
    PhysicsWorld world;
    BodyId faller = kNoId, mover = kNoId;
    int steps = 0;

    DemoLikeScene(int buildings, bool staticPairsTested) {
        world.SetStaticPairsTested(staticPairsTested);
        world.CreateCollider(ShapeDesc::Box(Vector3(0.0f), Vector3(60.0f, 1.0f, 60.0f)), At(0, -0.5f, 0));
        auto mesh = Building(3, 10, 3);
        int side = static_cast<int>(std::ceil(std::sqrt(static_cast<float>(buildings))));
        float spacing = 56.0f / static_cast<float>(side);
        for (int i = 0; i < buildings; ++i) {
            float bx = -28.0f + spacing * (static_cast<float>(i % side) + 0.5f);
            float bz = -28.0f + spacing * (static_cast<float>(i / side) + 0.5f);
            // Each building a little into the floor, as voxel meshes stand.
            world.CreateCollider(ShapeDesc::MeshShape(mesh), At(bx, -0.005f, bz));
        }
        for (int i = 0; i < 4; ++i) { // props: two resting, two rolling
            BodyId b = world.CreateBody(At(-3.0f + 2.0f * static_cast<float>(i), 0.5f, 1.0f), 20.0f);
            world.AttachCollider(world.CreateCollider(ShapeDesc::Box(Vector3(0.0f), Vector3(1.0f))), b, {});
            if (i >= 2) world.SetVelocity(b, Vector3(0.5f, 0.0f, 0.0f));
        }
        faller = world.CreateBody(At(0, 3, -2));
        world.AttachCollider(world.CreateCollider(ShapeDesc::Sphere(Vector3(0.0f), 0.4f)), faller, {});
        mover = world.CreateBody(At(0, 1, 0));
        world.SetKinematic(mover, true);
        world.AttachCollider(world.CreateCollider(ShapeDesc::Capsule(Vector3(0.0f), 0.3f, 1.8f)), mover, {});
        ColliderId zone = world.CreateCollider(ShapeDesc::Sphere(Vector3(0.0f), 3.0f));
        world.SetTrigger(zone, true);
        world.AttachCollider(zone, mover, {});
        for (int i = 0; i < 50; ++i) Step(); // settle
    }

    void Step() {
        ++steps;
        float t = static_cast<float>(steps) * world.FixedDeltaTime();
        world.MoveBody(mover, At(4.0f * std::sin(t * 0.5f), 1.0f, 4.0f * std::cos(t * 0.5f)));
        if (steps % 100 == 0) world.SetBodyPose(faller, At(0, 3, -2));
        world.Step();
    }
};

void StepDemoLikeScene(benchmark::State& state, bool staticPairsTested) {
    DemoLikeScene scene(static_cast<int>(state.range(0)), staticPairsTested);
    size_t events = 0;
    for (auto _ : state) {
        scene.Step();
        events += scene.world.StepEvents().size();
    }
    benchmark::DoNotOptimize(events);
    state.counters["events/step"] = benchmark::Counter(static_cast<double>(events), benchmark::Counter::kAvgIterations);
}

void BM_PhysicsStep(benchmark::State& state) { StepDemoLikeScene(state, false); }
void BM_PhysicsStep_StaticPairsTested(benchmark::State& state) { StepDemoLikeScene(state, true); }

BENCHMARK(BM_PhysicsStep)->Arg(50)->Arg(190)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PhysicsStep_StaticPairsTested)->Arg(50)->Arg(190)->Unit(benchmark::kMicrosecond);

} // namespace
