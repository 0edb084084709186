// Frame drawing at 1280x720 on the offscreen context: gathering the scene
// (render stage) and drawing it, waiting for the GPU (here Mesa's software
// rasteriser) to finish. The city is a stand-in street grid of coloured,
// windowed blocks, a fixed load for the renderer alone; DemoFrameBench.cpp
// draws the demo city itself.
#include "host/camera/Camera.h"
#include "host/desktop/GlRenderer.h"
#include "host/desktop/OffscreenContext.h"
#include "host/desktop/RenderTarget.h"
#include "host/render/MeshRenderer.h"
#include "host/render/RenderStage.h"
#include "host/scene/Engine.h"
#include "host/scene/SceneObject.h"
#include "host/ui/Screen.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <memory>

using namespace Host;

namespace {

// A block with a grid of darker window quads on each side: about the
// triangle count of a meshed voxel building.
std::shared_ptr<Mesh> BuildingMesh(Vector3 size, Color wall, int floors, int windows) {
    auto mesh = std::make_shared<Mesh>();
    auto quad = [&](Vector3 c, Vector3 u, Vector3 v, Color color) {
        const uint32_t base = static_cast<uint32_t>(mesh->vertices.size());
        const Vector3 n = glm::normalize(glm::cross(u, v));
        for (Vector3 p : {c - u - v, c + u - v, c + u + v, c - u + v}) {
            mesh->vertices.push_back(p);
            mesh->normals.push_back(n);
            mesh->colors.push_back(color);
        }
        for (uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u}) mesh->indices.push_back(base + i);
    };
    const Vector3 h = size * 0.5f;
    const Vector3 x(h.x, 0, 0), y(0, h.y, 0), z(0, 0, h.z);
    const Vector3 c(0, h.y, 0);
    quad(c + x, y, z, wall);
    quad(c - x, z, y, wall);
    quad(c + y, z, x, wall * 0.9f);
    quad(c + z, x, y, wall);
    quad(c - z, y, x, wall);
    const Color glass{0.2f, 0.3f, 0.4f, 1.0f};
    for (int f = 0; f < floors; ++f)
        for (int w = 0; w < windows; ++w) {
            const float fy = (f + 0.5f) / floors * size.y, fx = ((w + 0.5f) / windows - 0.5f);
            const Vector3 wu(0.3f * size.x / windows, 0, 0), wv(0, 0.3f * size.y / floors, 0);
            const Vector3 su(0, 0, 0.3f * size.z / windows);
            quad({fx * size.x, fy, -h.z - 0.01f}, wv, wu, glass);
            quad({fx * size.x, fy, h.z + 0.01f}, wu, wv, glass);
            quad({-h.x - 0.01f, fy, fx * size.z}, su, wv, glass);
            quad({h.x + 0.01f, fy, fx * size.z}, wv, su, glass);
        }
    mesh->RecalculateBounds();
    return mesh;
}

void BuildCity(Scene& scene) {
    SceneObject& ground = scene.CreateObject("Ground");
    ground.GetTransform().SetLocalScale({40, 1, 40});
    auto& g = ground.AddBehaviour<MeshRenderer>();
    g.primitive = PrimitiveType::Plane;
    g.color = {0.35f, 0.36f, 0.38f, 1};
    const Color walls[] = {
        {0.8f, 0.4f, 0.3f, 1}, {0.85f, 0.8f, 0.7f, 1}, {0.5f, 0.6f, 0.75f, 1}, {0.6f, 0.7f, 0.5f, 1}};
    std::vector<std::shared_ptr<Mesh>> meshes;
    for (int i = 0; i < 8; ++i)
        meshes.push_back(BuildingMesh({12.0f, 14.0f + 6.0f * (i % 4), 12.0f}, walls[i % 4], 4 + (i % 4) * 2, 4));
    for (int bx = -8; bx < 8; ++bx)
        for (int bz = -8; bz < 8; ++bz) {
            SceneObject& b = scene.CreateObject("Building");
            b.GetTransform().SetPosition({bx * 22.0f, 0, bz * 22.0f});
            b.AddBehaviour<MeshRenderer>().mesh = meshes[static_cast<size_t>((bx * 7 + bz * 3) & 7)];
            for (int k = 0; k < 3; ++k) { // cars and props on the street
                SceneObject& car = scene.CreateObject("Car");
                car.GetTransform().SetPosition({bx * 22.0f + 9.0f + k * 0.5f, 0.75f, bz * 22.0f + k * 5.0f});
                car.GetTransform().SetLocalScale({1.8f, 1.4f, 4.2f});
                auto& r = car.AddBehaviour<MeshRenderer>();
                r.primitive = PrimitiveType::Cube;
                r.color = walls[(k + bx) & 3];
            }
        }
    SceneObject& camera = scene.CreateObject("Camera");
    camera.SetTag(Camera::MainCameraTag);
    camera.GetTransform().SetPosition({0, 30, -60});
    camera.GetTransform().SetLocalEulerAngles({25, 20, 0});
    camera.AddBehaviour<Camera>();
}

// An offscreen 1280x720 target with a renderer and a drawing render stage.
struct Fixture {
    std::unique_ptr<Desktop::OffscreenContext> context = Desktop::OffscreenContext::Create();
    Desktop::GlRenderer renderer;
    std::unique_ptr<Desktop::RenderTarget> target;
    Engine engine;
    RenderStage stage;

    // False (and the benchmark skipped) without OpenGL.
    bool Start(benchmark::State& state, bool withCity) {
        if (!context || !renderer.Initialize()) {
            state.SkipWithError("no OpenGL");
            return false;
        }
        Screen::SetSize(1280, 720);
        target = std::make_unique<Desktop::RenderTarget>(1280, 720);
        stage.SetViewport(1280, 720);
        stage.SetDrawing(true);
        if (withCity) BuildCity(engine.GetScene());
        target->Bind();
        return true;
    }
};

// A whole frame, and its parts: gathering, submitting the draws (vertex work
// and binning happen here in the software rasteriser), and waiting for the
// pixels; the meshes drawn by one thread, and in bands by several at once.
void BM_DrawCityFrame(benchmark::State& state) {
    Fixture f;
    if (!f.Start(state, true)) return;
    f.renderer.SetSubmitBands(static_cast<int>(state.range(0)));
    f.stage.Run(f.engine.GetScene(), 1.0f / 60.0f);
    f.renderer.Draw(f.stage.Frame(), 1280, 720); // first upload outside the timing
    f.renderer.Finish();
    using Clock = std::chrono::steady_clock;
    double gather = 0, submit = 0, finish = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        f.stage.Run(f.engine.GetScene(), 1.0f / 60.0f);
        const auto t1 = Clock::now();
        f.renderer.Draw(f.stage.Frame(), 1280, 720);
        const auto t2 = Clock::now();
        f.renderer.Finish();
        const auto t3 = Clock::now();
        gather += std::chrono::duration<double, std::milli>(t1 - t0).count();
        submit += std::chrono::duration<double, std::milli>(t2 - t1).count();
        finish += std::chrono::duration<double, std::milli>(t3 - t2).count();
    }
    if (const char* dump = std::getenv("KESTRINE_BENCH_PNG")) Desktop::WritePng(dump, f.target->Read());
    const double n = static_cast<double>(state.iterations());
    state.counters["gather_ms"] = gather / n;
    state.counters["submit_ms"] = submit / n;
    state.counters["finish_ms"] = finish / n;
    state.counters["meshes"] = static_cast<double>(f.stage.Frame().meshes.size());
    size_t triangles = 0;
    for (const MeshDraw& d : f.stage.Frame().meshes) triangles += d.mesh->indices.size() / 3;
    state.counters["triangles"] = static_cast<double>(triangles);
    state.counters["bands"] = static_cast<double>(f.renderer.BandsDrawn());
}
BENCHMARK(BM_DrawCityFrame)->ArgName("bands")->Arg(1)->Arg(3)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_GatherCity(benchmark::State& state) {
    Engine engine;
    RenderStage stage;
    Screen::SetSize(1280, 720);
    stage.SetViewport(1280, 720);
    stage.SetDrawing(true);
    BuildCity(engine.GetScene());
    for (auto _ : state) stage.Run(engine.GetScene(), 1.0f / 60.0f);
}
BENCHMARK(BM_GatherCity)->Unit(benchmark::kMillisecond);

void BM_ClearOnly(benchmark::State& state) {
    Fixture f;
    if (!f.Start(state, false)) return;
    DrawList list;
    for (auto _ : state) {
        f.renderer.Draw(list, 1280, 720);
        f.renderer.Finish();
    }
}
BENCHMARK(BM_ClearOnly)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
