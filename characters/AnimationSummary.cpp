/*
 * Samples the scene once per frame in the Render phase and turns the samples into two summary
 * lines. AddAnimationSummary creates one record, shared by the frame stage and the summary
 * provider, so it lives as long as either callback. On each frame Observe first lets Find refresh
 * the lists of animators and guns, then adds the frame's time to the counters of the playing clips
 * and compares particle clocks to spot new shots. The provider only reads the totals, so it can
 * run at any point after the stage has been added.
 */
#include "characters/AnimationSummary.h"

#include "characters/guns/Gun.h"
#include "core/bridge/MonoLink.h"
#include "host/anim/Animator.h"
#include "host/render/ParticleSystem.h"
#include "host/scene/Engine.h"
#include "host/scene/Scene.h"
#include "host/scene/SceneObject.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Kestrine {

namespace {

// The clips list points into the values of the seconds map. That works because a std::map keeps
// its nodes in place when others are inserted, so entries must not be erased from seconds while
// clips refers to them. A copy of the record would still point into the original's map.
struct AnimationRecord {
    std::map<std::string, double, std::less<>> seconds;         // by clip
    // The generation is part of the key, so a new effect that reuses an old index gets its own
    // entry.
    std::map<std::pair<uint32_t, uint32_t>, float> effectTimes; // by handle: last seen while playing
    int muzzleEffects = 0;
    // The animators and guns, looked for again when the scene's object
    // count changes, so that a settled frame allocates nothing.
    int sceneObjects = -1;
    std::vector<Host::ComponentHandle<Host::Animator>> animators;
    std::vector<Host::ComponentHandle<Gun>> guns;
    // The animators' clips and their counters, found with them: a playing
    // clip is counted without comparing names each frame.
    std::vector<std::pair<const Host::AnimationClip*, double*>> clips;
};

// Compares addresses first, which is the usual path, and falls back to the name for a clip object
// that Find did not list. Returns nullptr when the name is unknown too, and the caller then counts
// nothing.
double* SecondsOf(AnimationRecord& record, const Host::AnimationClip& clip) {
    for (const auto& [known, seconds] : record.clips)
        if (known == &clip) return seconds;
    auto it = record.seconds.find(clip.name);
    return it == record.seconds.end() ? nullptr : &it->second;
}

void Find(AnimationRecord& record, Host::Scene& scene) {
    // The count starts at -1, which no scene can have, so the first call always searches.
    if (scene.ObjectCount() == record.sceneObjects) return;
    record.sceneObjects = scene.ObjectCount();
    record.animators.clear();
    // These raw pointers may belong to animators that are gone, so they are dropped on each new
    // search. The seconds map is kept, or the time already counted would be lost.
    record.clips.clear();
    for (Host::Animator* animator : scene.FindAll<Host::Animator>()) {
        record.animators.push_back(HandleOf(*animator));
        for (const auto& clip : animator->Clips()) {
            // An existing total is left as it is, and different clips with the same name share one
            // counter. A clip that never plays stays at 0.0 and is still printed.
            double* seconds = &record.seconds.try_emplace(clip->name, 0.0).first->second;
            if (std::find_if(record.clips.begin(), record.clips.end(),
                             [&](const auto& known) { return known.first == clip.get(); }) == record.clips.end())
                record.clips.emplace_back(clip.get(), seconds);
        }
    }
    record.guns.clear();
    for (Gun* gun : scene.FindAll<Gun>()) record.guns.push_back(HandleOf(*gun));
}

void Observe(AnimationRecord& record, Host::Engine& engine) {
    Find(record, engine.GetScene());
    const double dt = engine.GetTime().DeltaTime();
    constexpr size_t kMostClips = 64;
    for (const auto& handle : record.animators) {
        Host::Animator* animator = handle.Get();
        // A handle gives nullptr once its animator is gone, which can happen between two searches.
        if (!animator || !animator->Enabled() || !animator->Object().ActiveInHierarchy()) continue;
        const Host::AnimatorGraph& graph = animator->Graph();
        // With a frame of 0.02 s, a clip on two layers of one animator adds 0.02 s, while the same
        // clip on two animators adds 0.04 s.
        std::array<const Host::AnimationClip*, kMostClips> playing{}; // once per character, whatever the layers
        size_t count = 0;
        for (int layer = 0; layer < graph.LayerCount(); ++layer) {
            if (graph.LayerWeight(layer) <= 0.0f) continue;
            graph.ForEachPlayingClip(layer, [&](const Host::AnimationClip& clip, float) {
                // The bound is tested before the search and the write. Once 64 different clips are
                // held, further ones are left out for this frame instead of running past the
                // array.
                if (count < kMostClips &&
                    std::find(playing.begin(), playing.begin() + count, &clip) == playing.begin() + count)
                    playing[count++] = &clip;
            });
        }
        for (size_t i = 0; i < count; ++i)
            if (double* seconds = SecondsOf(record, *playing[i])) *seconds += dt;
    }
    // A shot restarts its gun's effects: count a gun once when any of them
    // has started again since the last frame.
    for (const auto& gunHandle : record.guns) {
        const Gun* gun = gunHandle.Get();
        if (!gun || !gun->vfx) continue;
        bool restarted = false;
        // The loop goes on after a restart is found, because each playing effect must have its
        // time stored. Leaving early would let a second effect of the same shot count again on the
        // next frame.
        for (const auto& handle : *gun->vfx) {
            const Host::ParticleSystem* effect = handle.Get();
            if (!effect || !effect->IsPlaying()) continue;
            const float time = effect->emitter.Time();
            const auto [seen, first] = record.effectTimes.try_emplace({handle.Index(), handle.Generation()}, time);
            // An effect seen for the first time counts as started. After that only a clock that
            // went back does: 0.30 then 0.02 is a new shot, 0.02 then 0.04 is the same one. A
            // stopped effect keeps its last time, so its next start is still noticed.
            if (first || time < seen->second) restarted = true;
            seen->second = time;
        }
        if (restarted) ++record.muzzleEffects;
    }
}

} // namespace

void AddAnimationSummary(Host::Engine& engine) {
    auto record = std::make_shared<AnimationRecord>();
    engine.AddStage(Host::FramePhase::Render, "animation record",
                    [record](Host::Engine& running) { Observe(*record, running); });
    engine.AddSummaryProvider([record](std::vector<std::string>& lines) {
        std::string line = "Animation:";
        const char* separator = " ";
        // The map is sorted, so clips come out in name order, as in "Animation: idle 12.0 s, walk
        // 3.5 s". With no clips the line is just "Animation:".
        for (const auto& [clip, seconds] : record->seconds) {
            char text[32];
            std::snprintf(text, sizeof text, " %.1f s", seconds);
            line += separator + clip + text;
            separator = ", ";
        }
        lines.push_back(line);
        lines.push_back("Muzzle effects: " + std::to_string(record->muzzleEffects));
    });
}

} // namespace Kestrine
