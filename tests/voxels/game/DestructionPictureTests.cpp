// Destruction drawn mid-flight: the demolition scene (the demo city with
// barrels dropped on a lidded crate and the cluster tower) starts on an
// offscreen context; the barrel over the lidded crate falls from high up and lands
// after start-up: the crate's stone lid shatters and the crate under it loses
// cells. As the lid's fragments fly and the crate's debris bursts, a camera
// on the pavement draws them into destruction.png (in the temporary folder; kept when KESTRINE_KEEP_PNG is
// set). Drawn again with the fragments and the debris hidden, the picture
// must change: they are in it, in the air.
#include "host/desktop/UiDrawBuilder.h"
#include "host/render/MeshRenderer.h"
#include "host/render/ParticleSystem.h"
#include "host/render/RenderStage.h"
#include "host/scene/Scene.h"
#include "tests/support/OffscreenStartScene.h"
#include "voxels/fracture/VoxelsFractureObject.h"
#include "voxels/game/CustomFractureFactory.h"
#include "voxels/game/PoolableVoxelParticlesSystem.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

using namespace Host;

namespace {

constexpr int kWidth = 960, kHeight = 540;

int Differing(const Desktop::Image& a, const Desktop::Image& b) {
    int n = 0;
    for (size_t i = 0; i + 2 < a.pixels.size() && i + 2 < b.pixels.size(); i += 4)
        n += a.pixels[i] != b.pixels[i] || a.pixels[i + 1] != b.pixels[i + 1] || a.pixels[i + 2] != b.pixels[i + 2];
    return n;
}

// Fragments off the ground within a few metres of a point.
std::vector<Kestrine::CustomDynamicVoxelsObject*> Airborne(Scene& scene, const Vector3& near) {
    std::vector<Kestrine::CustomDynamicVoxelsObject*> flying;
    for (auto* fragment : scene.FindAll<Kestrine::CustomDynamicVoxelsObject>()) {
        const Vector3 at = fragment->GetTransform().Position();
        if (at.y > 0.3f && glm::distance(at, near) < 4.0f) flying.push_back(fragment);
    }
    return flying;
}

// Debris effects with particles born in the last half second within a few
// metres of a point (a pooled effect keeps its older, falling ones too).
std::vector<ParticleSystem*> LiveDebris(Scene& scene, const Vector3& near) {
    std::vector<ParticleSystem*> live;
    for (auto* debris : scene.FindAll<Kestrine::PoolableVoxelParticlesSystem>()) {
        ParticleSystem* particles = debris->ParticleSystem();
        if (!particles) continue;
        int fresh = 0;
        for (const Particle& p : particles->emitter.Particles())
            fresh += p.age < 0.5f && glm::distance(p.position, near) < 3.0f;
        if (fresh >= 10) live.push_back(particles);
    }
    return live;
}

TEST(DestructionPicture, FragmentsAndDebrisAreInTheAir) {
    using Kestrine::Testing::OffscreenRun;
    const std::string png = (std::filesystem::temp_directory_path() / "destruction.png").string();
    const OffscreenRun run = Kestrine::Testing::WithOffscreenStartScene(
        kWidth, kHeight, 1,
        [&](Engine& engine, Desktop::GlRenderer& renderer, Desktop::RenderTarget& target) {
            Scene& scene = engine.GetScene();
            scene.Jobs().SetLockstep(true); // jobs seen done in the same frame in every run, as headless runs do
            SceneObject* crate = scene.FindObject("SE Lidded Crate");
            ASSERT_NE(crate, nullptr);
            SceneObject* block = crate->FindChild("Lid");
            ASSERT_NE(block, nullptr);
            auto* fracture = block->GetBehaviour<VoxelEngine::VoxelsFractureObject>();
            ASSERT_NE(fracture, nullptr);
            // The crate's barrel falls from high up: it lands after start-up.
            ASSERT_EQ(fracture->Tally().hits, 0) << "the lid broke before drawing could start";
            int frames = 0;
            while (fracture->Tally().fragments == 0 && frames++ < 600) engine.RunFrame(Engine::kDefaultHeadlessDelta);
            ASSERT_GT(fracture->Tally().fragments, 0) << "the barrel did not break the lid";
            const Vector3 centre = crate->GetTransform().TransformPoint(Vector3(4.0f, 8.0f, 4.0f)); // the lid

            // The crate's debris follows once its damage job is done (jobs end
            // on worker threads: the frame varies from run to run).
            frames = 0;
            while ((LiveDebris(scene, centre).empty() || Airborne(scene, centre).size() < 2) && frames++ < 120)
                engine.RunFrame(Engine::kDefaultHeadlessDelta);
            const auto flying = Airborne(scene, centre);
            const auto debris = LiveDebris(scene, centre);
            ASSERT_GE(flying.size(), 2u) << "no fragments in the air";
            ASSERT_FALSE(debris.empty()) << "no debris";
            // From the pavement, looking at the middle of what flies.
            Vector3 sum(0.0f);
            int n = 0;
            for (auto* fragment : flying) {
                sum += fragment->GetTransform().Position();
                ++n;
            }
            for (ParticleSystem* particles : debris)
                for (const Particle& p : particles->emitter.Particles())
                    if (p.age < 0.5f) {
                        sum += p.position;
                        ++n;
                    }
            const Vector3 at = sum / static_cast<float>(n);
            const Vector3 eye = at + Vector3(-4.5f, 1.5f, -3.5f);
            RenderStage stage;
            stage.SetViewport(kWidth, kHeight);
            stage.SetDrawing(true);
            stage.SetCameraProvider([=](DrawCamera& camera, float aspect) {
                camera = DrawCamera::FromPose(eye, LookRotation(at - eye), 60.0f, aspect);
                return true;
            });
            auto draw = [&] {
                stage.Run(scene, 0.0f);
                renderer.Draw(stage.Frame(), kWidth, kHeight);
                renderer.Finish();
                return target.Read();
            };
            const Desktop::Image picture = draw();
            ASSERT_TRUE(Desktop::WritePng(png, picture));
            std::cout << "destruction picture: " << png << " (" << flying.size() << " fragments in the air, "
                      << debris.size() << " debris bursts)\n";
            for (auto* fragment : flying) fragment->Object().SetActive(false);
            const Desktop::Image noFragments = draw();
            for (auto* fragment : flying) fragment->Object().SetActive(true);
            for (ParticleSystem* particles : debris) particles->Object().SetActive(false);
            const Desktop::Image noDebris = draw();
            for (ParticleSystem* particles : debris) particles->Object().SetActive(true);
            EXPECT_GT(Differing(noFragments, picture), 200) << "the fragments are not in view";
            EXPECT_GT(Differing(noDebris, picture), 50) << "the debris is not in view";
        },
        {"--scene", "Scenes/Demolition.json"});
    if (run == OffscreenRun::NoOpenGl) GTEST_SKIP() << "no OpenGL";
    EXPECT_EQ(run, OffscreenRun::Ran) << "the start scene did not run";
    if (!std::getenv("KESTRINE_KEEP_PNG")) std::filesystem::remove(png);
}

} // namespace
