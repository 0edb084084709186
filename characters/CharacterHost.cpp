/*
 * Wires the input, animation and navigation modules into the engine and measures how far the
 * player and the walkers travel. InstallCharacterHost adds the frame stages and the summary
 * providers; one shared WalkRecord links the navigation stage, the Render stage that notes
 * starting positions and the provider that compares them with the final ones. Observe and
 * Summarise find the world through ServiceLocator on each call, so the world may appear after
 * installation. OfferCharacterObjects is separate: it queues callbacks that later inject objects
 * into the systems.
 */
#include "characters/CharacterHost.h"

#include "characters/AnimationSummary.h"
#include "characters/CombatSummary.h"
#include "characters/FeedbackSummary.h"
#include "characters/animation/StateBehaviours.h"
#include "characters/movement/MovementComps.h"
#include "characters/player/PlayerComps.h"
#include "core/bridge/EntityObjectComps.h"
#include "core/camera/CameraRig.h"
#include "core/runner/EcsFrameOrder.h"
#include "core/runner/ServiceLocator.h"
#include "host/anim/Animator.h"
#include "host/content/Resources.h"
#include "host/input/InputModule.h"
#include "host/log/Log.h"
#include "host/nav/NavMeshSurface.h"
#include "host/scene/Engine.h"
#include "host/ui/UIInput.h"

#include <cmath>
#include <cstdio>
#include <map>
#include <memory>

namespace Kestrine {

namespace {

// Where the player and every walker were first seen, to tell at the end
// how far they went.
struct WalkRecord {
    // Keyed by entity number and generation, so a number that is used again for a new walker gets
    // a new starting point.
    std::map<std::pair<int32_t, int32_t>, Host::Vector3> npcStarts;
    std::map<std::pair<int32_t, int32_t>, Host::Vector3> playerStarts;
    // Belongs to the navigation stage: the object count at its last load. It starts at -1 so that
    // the first frame loads.
    int sceneObjects = -1;
};

std::string Format(const Host::Vector3& v) {
    // Rounded to a tenth first, so a body resting a hair under the ground prints 0.0, not -0.0.
    const auto tenth = [](float f) {
        // For -0.04 the rounding gives -0.0, which equals 0.0 and is replaced by a plain zero;
        // -0.06 becomes -0.1 and keeps its sign.
        const float r = std::round(f * 10.0f) / 10.0f;
        return r == 0.0f ? 0.0 : static_cast<double>(r);
    };
    char text[96];
    std::snprintf(text, sizeof(text), "(%.1f, %.1f, %.1f)", tenth(v.x), tenth(v.y), tenth(v.z));
    return text;
}

// Runs every frame, but emplace leaves an existing entry alone, so the first position seen stays
// the start. Without a living world it does nothing, and the starts noted so far are kept.
void Observe(WalkRecord& record) {
    Host::Ecs::World* world = nullptr;
    if (!ServiceLocator::TryGet(world) || !world || !world->IsAlive()) return;
    auto& objects = world->GetPool<GameObjectComp>();
    auto& players = world->GetPool<PlayerComp>();
    auto& agents = world->GetPool<AgentComp>();
    for (Host::Ecs::Entity e : objects.GetEntities()) {
        const Host::SceneObject* object = objects.Get(e).Transform.Get();
        // An entity may have no scene object at this moment. It is tried again on the next frame,
        // so its start is where the object was first seen.
        if (!object) continue;
        const auto key = std::make_pair(e, world->GetEntityGen(e));
        // The player test comes first, so an entity with both components is counted as a player
        // and never among the NPCs.
        if (players.Has(e))
            record.playerStarts.emplace(key, object->GetTransform().Position());
        else if (agents.Has(e))
            record.npcStarts.emplace(key, object->GetTransform().Position());
    }
}

void Summarise(const WalkRecord& record, std::vector<std::string>& lines) {
    Host::Ecs::World* world = nullptr;
    if (!ServiceLocator::TryGet(world) || !world || !world->IsAlive()) {
        lines.emplace_back("Player: no game world");
        return;
    }
    auto& objects = world->GetPool<GameObjectComp>();
    // Gives the current position for a recorded key, or false with the output untouched. The
    // entity must be alive before its generation is compared, and the generation must match, or a
    // newcomer with a reused number would be measured from a stranger's start.
    auto position = [&](const std::pair<int32_t, int32_t>& key, Host::Vector3& at) {
        if (!world->IsEntityAlive(key.first) || world->GetEntityGen(key.first) != key.second || !objects.Has(key.first))
            return false;
        const Host::SceneObject* object = objects.Get(key.first).Transform.Get();
        if (!object) return false;
        at = object->GetTransform().Position();
        return true;
    };
    bool player = false;
    for (const auto& [key, start] : record.playerStarts) {
        Host::Vector3 at;
        // A player entity that is gone is passed over, so after a respawn the line describes the
        // one still in the world, measured from his own start.
        if (!position(key, at)) continue;
        lines.push_back("Player: ended at " + Format(at) + ", " +
                        std::to_string(std::lround(Host::Distance(start, at))) + " m from where he spawned at " +
                        Format(start));
        player = true;
    }
    if (!player) lines.emplace_back("Player: none in the world");
    int moved = 0, alive = 0;
    float farthest = 0;
    for (const auto& [key, start] : record.npcStarts) {
        Host::Vector3 at;
        if (!position(key, at)) continue;
        ++alive;
        const float distance = Host::Distance(start, at);
        // Shifts of up to one metre count as standing still, though they can still set the
        // farthest distance. With three starts recorded, one walker gone, one 0.4 m away and one
        // 5.2 m away, the line reads "NPCs: 1 of 2 moved (farthest 5.2 m)".
        if (distance > 1.0f) ++moved;
        farthest = std::max(farthest, distance);
    }
    char text[128];
    std::snprintf(text, sizeof(text), "NPCs: %d of %d moved (farthest %.1f m)", moved, alive, farthest);
    lines.emplace_back(text);
}

} // namespace

// An unreadable script ends the installation early: the input module is already in place by then,
// but the animation module, the stages and the summaries are not. The caller has to heed the
// result.
bool InstallCharacterHost(Host::Engine& engine, Host::Resources& resources, const std::string& inputScript) {
    Host::InputModule& input = Host::InputModule::Install(engine);
    // The pointer test keeps this raw pointer, so the scene must outlive the input module's use of
    // it.
    Host::Scene* scene = &engine.GetScene();
    input.Input().SetPointerOverUI(
        [scene](Host::Vector2 point) { return Host::UIInput(*scene).IsPointerOverUI(point); });
    // An empty path means no script, and is not an error.
    if (!inputScript.empty()) {
        auto script = std::make_unique<Host::ScriptedInput>();
        std::string error;
        if (!script->LoadFile(inputScript, error)) {
            Host::Log::Error("--input-script: " + error);
            return false;
        }
        Host::Log::Info("Input script " + inputScript + ": " + std::to_string(script->Entries().size()) + " entries");
        // Scripted taps press the UI's buttons, as a window's clicks do.
        script->SetPointer([pointer = std::make_shared<Host::UIInput>(*scene)](const Host::InputEvent& event) {
            if (event.type == Host::InputEvent::Type::TouchDown)
                pointer->PointerDown(event.position, event.fingerId);
            else if (event.type == Host::InputEvent::Type::TouchUp || event.type == Host::InputEvent::Type::TouchCancel)
                pointer->PointerUp(event.position, event.fingerId);
        });
        // The script is handed over here, so its entries and its pointer callback have to be set
        // before this.
        input.SetScript(std::move(script));
    }
    RegisterStateBehaviours(Host::AnimationModule::Install(engine.GetScene(), resources.Root()).StateBehaviours());

    auto record = std::make_shared<WalkRecord>();
    const Host::ContentRoot& root = resources.Root();
    // The content root is captured by value, so the stage has its own copy for loads in later
    // frames.
    engine.AddStage(Host::FramePhase::Input, "navigation", [record, root](Host::Engine& running) {
        // New objects may bring a surface (the scene, a later one).
        const int count = running.GetScene().ObjectCount();
        if (count == record->sceneObjects) return;
        record->sceneObjects = count;
        Host::NavMeshSurface::LoadPending(running.GetScene(), root);
    });
    engine.AddStage(Host::FramePhase::Render, "walk record", [record](Host::Engine&) { Observe(*record); });
    engine.AddSummaryProvider([record](std::vector<std::string>& lines) { Summarise(*record, lines); });
    AddCombatSummary(engine);
    AddFeedbackSummary(engine);
    AddAnimationSummary(engine);
    return true;
}

// The callback holds the resources by reference and the scene by pointer, so both must outlive the
// frame order.
void OfferCharacterObjects(EcsFrameOrder& order, Host::Engine& engine, Host::Resources& resources) {
    Host::Scene* scene = &engine.GetScene();
    order.FrameOffers.emplace_back([scene, &resources](Host::Ecs::Systems& systems) {
        // Looked up when the callback runs, not when it is queued, so the module may be installed
        // afterwards. If there is none, the injection is skipped.
        if (Host::InputModule* input = Host::InputModule::Find(*scene)) systems.Inject(*input);
        systems.Inject(resources);
    });
    order.FrameOffers.push_back(OfferService<CameraRig>());
}

} // namespace Kestrine
