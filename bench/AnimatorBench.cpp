// The animators of 60 humanoids for one frame: the player's controller from
// content (a 2D locomotion blend, a weapon layer weighted by how far the
// gun is raised, the arms always fading between two weapon kinds), updated
// and written onto each rig's bones; beside the same poses evaluated the
// plain way, each playing clip sampled onto bones found by name and blended
// in a map by bone name. Allocations per frame are counted.
#include "CountingNew.h"

#include "host/anim/Animator.h"
#include "host/scene/Engine.h"
#include "host/scene/SceneObject.h"

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

namespace {

constexpr int kHumanoids = 60;
constexpr float kDelta = 1.0f / 60.0f;

struct Crowd {
    Host::Engine engine;
    std::vector<Host::Animator*> animators;
    int frame = 0;

    Crowd() {
        Host::Scene& scene = engine.GetScene();
        auto& module = Host::AnimationModule::Install(scene, Host::ContentRoot(KESTRINE_CONTENT_DIR));
        auto controller = module.LoadController("Animation/Player");
        for (int i = 0; i < kHumanoids; ++i) {
            Host::SceneObject& body = scene.CreateObject("Humanoid");
            auto& animator = body.AddBehaviour<Host::Animator>();
            animator.SetController(controller);
            // The rig: every bone the clips key, nested under the body.
            for (int b = 0; b < animator.Graph().BoneCount(); ++b)
                scene.CreateObject(animator.Graph().BoneName(b)).SetParent(&body, false);
            animator.SetFloat("Forward&Back", static_cast<float>(i % 11));
            animator.SetFloat("Left&Right", static_cast<float>(i % 7) - 3.0f);
            animator.SetFloat("WeaponActivity", 0.4f + 0.01f * static_cast<float>(i % 60));
            animators.push_back(&animator);
        }
        engine.GetTime().BeginFrame(kDelta);
    }
    // Every 0.1 s each humanoid swaps its gun's kind: its arms are always
    // in a 0.15 s crossfade.
    void Steer() {
        if (frame++ % 6 != 0) return;
        for (Host::Animator* animator : animators) animator->SetFloat("WeaponType", (frame / 6) % 2 == 0 ? 2.0f : 3.0f);
    }
};

void BM_Animators60Humanoids(benchmark::State& state) {
    Crowd crowd;
    for (int i = 0; i < 240; ++i) { // every event has fired once: its message is made
        crowd.Steer();
        for (Host::Animator* animator : crowd.animators) animator->LateUpdate();
    }
    int fading = 0;
    const long before = g_allocations.load();
    for (auto _ : state) {
        crowd.Steer();
        for (Host::Animator* animator : crowd.animators) animator->LateUpdate();
    }
    const long allocations = g_allocations.load() - before;
    for (Host::Animator* animator : crowd.animators) fading += animator->Graph().IsInTransition(1) ? 1 : 0;
    state.counters["allocs_per_frame"] = static_cast<double>(allocations) / static_cast<double>(state.iterations());
    state.counters["fading"] = fading;
}
BENCHMARK(BM_Animators60Humanoids)->Unit(benchmark::kMicrosecond);

struct Pose {
    Host::Vector3 position{0.0f};
    Host::Vector4 rotation{0.0f};
    float weight = 0.0f;
};

// The rival: the graph steps as before (times, transitions), but the pose
// is made the plain way.
void BM_NaivePoses60Humanoids(benchmark::State& state) {
    Crowd crowd;
    const long before = g_allocations.load();
    for (auto _ : state) {
        crowd.Steer();
        for (Host::Animator* animator : crowd.animators) {
            Host::AnimatorGraph& graph = animator->Graph();
            graph.Update(kDelta);
            std::map<std::string, Pose> pose;
            for (int layer = 0; layer < graph.LayerCount(); ++layer) {
                const float layerWeight = graph.LayerWeight(layer);
                if (layerWeight <= 0.0f) continue;
                const float seconds = graph.CurrentNormalizedTime(layer);
                graph.ForEachPlayingClip(layer, [&](const Host::AnimationClip& clip, float weight) {
                    for (size_t b = 0; b < clip.bones.size(); ++b) {
                        Host::Vector3 p;
                        Host::Quaternion q;
                        clip.Sample(b, seconds * clip.length, p, q);
                        Pose& into = pose[clip.bones[b].bone];
                        const float w = weight * (layer == 0 ? 1.0f : layerWeight);
                        into.position += w * p;
                        into.rotation += w * Host::Vector4(q.x, q.y, q.z, q.w);
                        into.weight += w;
                    }
                });
            }
            for (const auto& [bone, made] : pose)
                if (Host::SceneObject* object = Host::FindInHierarchy(animator->Object(), bone);
                    object && made.weight > 0) {
                    const Host::Vector4 q = glm::normalize(made.rotation);
                    object->GetTransform().SetLocalPosition(made.position / made.weight);
                    object->GetTransform().SetLocalRotation(Host::MakeQuaternion(q.x, q.y, q.z, q.w));
                }
        }
    }
    state.counters["allocs_per_frame"] =
        static_cast<double>(g_allocations.load() - before) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_NaivePoses60Humanoids)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
