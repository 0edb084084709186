// Points the rig's cameras at each new player and makes them jump there
// (no glide from the old player's place), raises the wasted camera on game
// over, lets the player camera recentre only while the stick points about
// ahead, and repeats the jump after a cutscene.
#pragma once

#include "host/ecs/Systems.h"
#include "host/scene/ObjectHandle.h"
#include "host/tasks/Routine.h"

namespace Host {
class VirtualCamera;
}

namespace Kestrine {

class CameraRig;
class EventBus;
struct GameConfig;

class SetPlayerCameraSystem final : public Host::Ecs::IInitSystem, public Host::Ecs::IRunSystem {
public:
    void Init(Host::Ecs::Systems& systems) override;
    void Run(Host::Ecs::Systems& systems) override;

    // Three frames: snap now, damping back after one, recentring and aim after two.
    static Host::Routine HackCamera(Host::ComponentHandle<Host::VirtualCamera> camera,
                                    Host::ComponentHandle<Host::VirtualCamera> playerCamera, Host::ObjectHandle player);
    static void StartHackCamera(Host::ComponentHandle<Host::VirtualCamera> camera, CameraRig& rig,
                                Host::ObjectHandle player);

private:
    CameraRig* Rig(Host::Ecs::Systems& systems);
    void PlayerCameraHeading(CameraRig& rig);

    Host::Ecs::World* _world = nullptr;
    Host::Ecs::Filter* _newPlayers = nullptr;
    Host::Ecs::Filter* _boundPlayers = nullptr;
    GameConfig* _gameConfig = nullptr;
    EventBus* _eventBus = nullptr;
    bool _warnedNoRig = false;
};

} // namespace Kestrine
