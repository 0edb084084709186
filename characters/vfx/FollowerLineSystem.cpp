/*
 * Keeps at most one line object, through the handle in PlayerService, in step with whether a
 * living follower of the player exists. Each Run looks for that follower, then either destroys the
 * line and clears the handle or creates the line if needed and moves its ends. Since the handle is
 * resolved anew each time, a line destroyed elsewhere is simply made again. Without a
 * PlayerService or a player, Run does nothing.
 */
#include "characters/vfx/FollowerLineSystem.h"

#include "characters/player/PlayerComps.h"
#include "characters/shared/CharacterComps.h"
#include "characters/vfx/VfxComps.h"
#include "core/behaviours/FollowerLine.h"
#include "core/bridge/EntityObjectComps.h"
#include "core/config/GameConfig.h"
#include "core/data/PlayerService.h"
#include "host/content/Resources.h"
#include "host/scene/Scene.h"
#include "host/scene/SceneObject.h"

namespace Kestrine {

using Host::Ecs::Entity;
using Host::Ecs::Exc;
using Host::Ecs::Inc;

void FollowerLineSystem::Init(Host::Ecs::Systems& systems) {
    _world = &systems.GetWorld();
    _players = &systems.GetFilter<Inc<PlayerComp>>();
    _followers = &systems.GetFilter<Inc<AgentFollowComp, FollowLineTargetComp>, Exc<DeadComp>>();
    _config = &systems.Get<GameConfig>();
    _playerService = systems.TryGet<PlayerService>();
    _resources = systems.TryGet<Host::Resources>();
}

namespace {

Host::SceneObject* ObjectOf(Host::Ecs::World& world, Entity e) {
    auto& objects = world.GetPool<GameObjectComp>();
    return objects.Has(e) ? objects.Get(e).Transform.Get() : nullptr;
}

void PlaceEnd(const Host::ObjectHandle& end, Host::SceneObject* at) {
    // The end sits 0.01 above the object's position: for an object at (2, 0, 3) it goes to (2,
    // 0.01, 3). A missing end or object leaves things where they were.
    if (Host::SceneObject* object = end.Get(); object && at)
        object->GetTransform().SetPosition(at->GetTransform().Position() + Host::Vector3(0.0f, 0.01f, 0.0f));
}

} // namespace

void FollowerLineSystem::Run(Host::Ecs::Systems&) {
    if (!_playerService || _players->GetEntitiesCount() == 0) return;
    const Entity player = _players->GetEntities().back();
    auto& follows = _world->GetPool<AgentFollowComp>();
    bool found = false;
    Entity follower = 0;
    for (Entity e : *_followers) {
        Entity followed = 0;
        // The search does not stop at the first match, so with several followers of the player the
        // last one in the filter gets the line.
        if (_world->Unpack(follows.Get(e).FollowEntity, followed) && followed == player) {
            follower = e;
            found = true;
        }
    }
    FollowerLine* line = _playerService->followerLine.Get();
    if (!found) {
        if (line) line->Object().GetScene().Destroy(line->Object());
        // Cleared even when no line existed, so the service never keeps a handle to a destroyed
        // one.
        _playerService->followerLine = {};
        return;
    }
    // Reached only when the handle gave no line, so the template is not loaded again while one
    // exists. If loading fails, the next run with a follower tries again.
    if (!line && _resources && _config->followerLinePrefab.IsSet()) {
        const Host::ObjectHandle prefab = _resources->LoadTemplate(_config->followerLinePrefab.path);
        if (Host::SceneObject* original = prefab.Get())
            if (FollowerLine* key = original->GetBehaviour<FollowerLine>()) {
                line = &original->GetScene().Instantiate(*key);
                _playerService->followerLine = HandleOf(*line);
            }
    }
    if (!line) return;
    // The ends are moved before the renderer is filled, because the renderer takes its points from
    // them.
    PlaceEnd(line->objectA, ObjectOf(*_world, player));
    PlaceEnd(line->objectB, ObjectOf(*_world, follower));
    if (Host::LineRenderer* renderer = line->line.Get()) {
        // The count is set first so that points 0 and 1 exist to be written. The line runs from
        // the follower's end (objectB) to the player's (objectA).
        renderer->SetPositionCount(2);
        if (const Host::SceneObject* b = line->objectB.Get()) renderer->SetPosition(0, b->GetTransform().Position());
        if (const Host::SceneObject* a = line->objectA.Get()) renderer->SetPosition(1, a->GetTransform().Position());
    }
}

} // namespace Kestrine
