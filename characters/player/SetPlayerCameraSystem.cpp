/*
 * Runs the cameras off player state and one-frame events. Each Run first binds players that have
 * no HasCameraComp, then handles game over, input heading and cutscene end. The rig is looked up
 * only when one of these has work, so a scene without one is not warned about until a camera is
 * needed. Jumps are routines that outlive the Run that started them: they zero the camera's
 * smoothing, wait, and put the saved values back. HasCameraComp is the only record of which
 * players are bound.
 */
#include "characters/player/SetPlayerCameraSystem.h"

#include "characters/input/InputComps.h"
#include "characters/player/PlayerComps.h"
#include "characters/shared/CharacterComps.h"
#include "core/bridge/EntityObjectComps.h"
#include "core/camera/CameraRig.h"
#include "core/config/GameConfig.h"
#include "core/events/EventBus.h"
#include "core/events/GameEvents.h"
#include "core/runner/ServiceLocator.h"
#include "host/camera/AimComposer.h"
#include "host/camera/OrbitalFollow.h"
#include "host/log/Log.h"
#include "host/scene/SceneObject.h"

namespace Kestrine {

using Host::Ecs::Entity;
using Host::Ecs::Exc;
using Host::Ecs::Inc;

void SetPlayerCameraSystem::Init(Host::Ecs::Systems& systems) {
    _world = &systems.GetWorld();
    // A player counts as new until Run adds HasCameraComp. RagDollComp is required because its
    // root is handed to the rig along with the player object.
    _newPlayers = &systems.GetFilter<Inc<PlayerComp, GameObjectComp, RagDollComp>, Exc<HasCameraComp>>();
    _boundPlayers = &systems.GetFilter<Inc<PlayerComp, HasCameraComp, InputComp>>();
    _gameConfig = &systems.Get<GameConfig>();
    _eventBus = &systems.Get<EventBus>();
}

// Asks the systems first and the ServiceLocator second. The result is not cached, so a rig that
// turns up later is found on the next call. The flag stays set after the first miss, which limits
// the warning to one for this system's lifetime. Callers must handle null.
CameraRig* SetPlayerCameraSystem::Rig(Host::Ecs::Systems& systems) {
    CameraRig* rig = systems.TryGet<CameraRig>();
    if (!rig) ServiceLocator::TryGet(rig);
    if (!rig && !_warnedNoRig) Host::Log::Warning("SetPlayerCameraSystem: no camera rig; cameras stay where they are");
    _warnedNoRig = _warnedNoRig || !rig;
    return rig;
}

// Saves each smoothing value before zeroing it, so the saved copies live in the routine across the
// waits. Handles are passed by value and resolved again after each wait, because the camera parts
// may be destroyed while the routine is suspended. A camera without an OrbitalFollow only has its
// previous state dropped. The aim part is optional.
Host::Routine SetPlayerCameraSystem::HackCamera(Host::ComponentHandle<Host::VirtualCamera> camera,
                                                Host::ComponentHandle<Host::VirtualCamera> playerCamera,
                                                Host::ObjectHandle player) {
    Host::VirtualCamera* live = camera.Get();
    if (!live) co_return;
    live->PreviousStateIsValid = false;
    Host::OrbitalFollow* body = live->Object().GetBehaviour<Host::OrbitalFollow>();
    if (!body) co_return;
    const auto bodyHandle = live->Object().GetHandle<Host::OrbitalFollow>();
    const auto aimHandle = live->Object().GetHandle<Host::AimComposer>();
    float horizontal = 0, vertical = 0;
    if (Host::AimComposer* aim = aimHandle.Get()) {
        horizontal = aim->horizontalDamping;
        vertical = aim->verticalDamping;
        aim->horizontalDamping = aim->verticalDamping = 0;
    }
    const float recentering = body->recenteringTime;
    // The time is zeroed before RecenterNow so that the recentring has no duration to spread over.
    body->recenteringTime = 0;
    body->RecenterNow();
    const Host::Vector3 damping = body->damping;
    body->damping = Host::Vector3(0.0f);
    // The player camera is the one moved, even when the routine runs for the car camera.
    if (Host::VirtualCamera* playerLive = playerCamera.Get())
        if (Host::SceneObject* object = player.Get())
            playerLive->GetTransform().SetPosition(object->GetTransform().Position());

    co_await Host::NextFrame{};
    if (Host::OrbitalFollow* b = bodyHandle.Get()) b->damping = damping;
    co_await Host::NextFrame{};
    // Recentring and aim come back one frame later than the body damping.
    if (Host::OrbitalFollow* b = bodyHandle.Get()) b->recenteringTime = recentering;
    if (Host::AimComposer* aim = aimHandle.Get()) {
        aim->horizontalDamping = horizontal;
        aim->verticalDamping = vertical;
    }
}

void SetPlayerCameraSystem::StartHackCamera(Host::ComponentHandle<Host::VirtualCamera> camera, CameraRig& rig,
                                            Host::ObjectHandle player) {
    // The routine belongs to the camera: it ends if the camera goes.
    if (Host::VirtualCamera* live = camera.Get()) live->StartRoutine(HackCamera(camera, rig.PlayerCamera, player));
}

void SetPlayerCameraSystem::Run(Host::Ecs::Systems& systems) {
    auto& objects = _world->GetPool<GameObjectComp>();
    auto& ragdolls = _world->GetPool<RagDollComp>();
    auto& bound = _world->GetPool<HasCameraComp>();
    if (_newPlayers->GetEntitiesCount() > 0) {
        if (CameraRig* rig = Rig(systems)) {
            // Without a rig this loop is not reached and the players stay unmarked, so binding is
            // tried again on the next Run.
            for (Entity player : *_newPlayers) {
                const Host::ObjectHandle object = objects.Get(player).Transform;
                StartHackCamera(rig->PlayerCamera, *rig, object);
                rig->SetPlayerTarget(object, ragdolls.Get(player).root);
                // A new player takes the view back from whatever camera the old one left raised.
                for (auto* camera : {rig->RagDollCamera.Get(), rig->WastedCamera.Get(), rig->CarCamera.Get()})
                    if (camera) camera->Priority = 0;
                bound.Add(player);
            }
        }
    }
    // Checked after the binding above, so a game over in the same frame as a new player still ends
    // with the wasted camera at 100.
    if (_eventBus->HasEventSingleton<GameOverEvent>())
        if (CameraRig* rig = Rig(systems))
            if (Host::VirtualCamera* wasted = rig->WastedCamera.Get()) wasted->Priority = 100;
    if (_gameConfig->playerConfig.disableCameraHeadingWithInput && _boundPlayers->GetEntitiesCount() > 0)
        if (CameraRig* rig = Rig(systems)) PlayerCameraHeading(*rig);
    if (_eventBus->HasEventSingleton<CutsceneEndEvent>()) {
        if (CameraRig* rig = Rig(systems)) {
            for (Entity player : *_boundPlayers) {
                // The bound filter does not ask for GameObjectComp, so its presence is checked
                // before Get.
                if (!objects.Has(player)) continue;
                const Host::ObjectHandle object = objects.Get(player).Transform;
                StartHackCamera(rig->PlayerCamera, *rig, object);
                StartHackCamera(rig->CarCamera, *rig, object);
            }
        }
    }
}

void SetPlayerCameraSystem::PlayerCameraHeading(CameraRig& rig) {
    auto& inputs = _world->GetPool<InputComp>();
    for (Entity player : *_boundPlayers) {
        const Host::Vector2 input = inputs.Get(player).Vector;
        // The stick's y is ahead: (0, 1) gives angle 0, (1, 0) a quarter turn and (0, -1) a half
        // turn. The sign is lost, so left and right count alike.
        const Host::Vector3 from(input.x, input.y, 0.0f);
        const float angle = Host::Angle(from, Host::Vector3(0.0f, 1.0f, 0.0f)); // 0 for a zero input
        Host::VirtualCamera* camera = rig.PlayerCamera.Get();
        Host::OrbitalFollow* body = camera ? camera->Object().GetBehaviour<Host::OrbitalFollow>() : nullptr;
        if (!body) return;
        // Recentring is on for a stick at rest (length under about 0.00001) or one inside the
        // heading angle. Sideways or backward input beyond that angle turns it off.
        body->recenteringEnabled =
            glm::dot(input, input) < 9.99999944e-11f || angle < _gameConfig->playerConfig.headingInputAngle;
    }
}

} // namespace Kestrine
