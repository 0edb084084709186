// Switches ragdolls between animation and physics and runs each request
// (ActiveRagDollComp) through its phases, with S = GameConfig.standUpTime
// and M = GameConfig.moveBonesTime:
//   limp        Time > S + M   bones physical, the character follows the hips;
//   blending    S < Time <= S + M, alive: bones drawn into the stand-up
//               clip's first pose, SetTrigger set;
//   standing up 0 < Time <= S, alive: DisableRagDollComp once, the animator
//               plays the stand-up from the next frame;
//   ended       Time <= 0: the request goes (the dead stay limp).
// The first bone body at rest cuts the limp phase short. A request renewed
// above S + M during recovery starts again. The run allocates nothing and
// touches only the bones of characters with a request.
#pragma once

#include "characters/ragdoll/RagDollSystem.h"
#include "characters/shared/CharacterComps.h"
#include "host/ecs/Systems.h"

namespace Host {
class Time;
}

namespace Kestrine {

struct GameConfig;
struct GameObjectComp;
class CameraRig;

class ActivateRagDollSystem final : public Host::Ecs::IInitSystem, public Host::Ecs::IRunSystem {
public:
    static constexpr float kSleepLead = 0.1f; // others leave the character alone until this before the end

    void Init(Host::Ecs::Systems& systems) override;
    void Run(Host::Ecs::Systems& systems) override;

    void DisableRagDoll(Host::Ecs::Entity e, RagDollComp& ragdoll);
    // The character stands under its hips (on whatever lies below them),
    // the bones keep their world poses.
    void PositionToHips(const GameObjectComp& object, const RagDollComp& ragdoll, const ActiveRagDollComp& request,
                        float threshold);
    // The character turns to face along the lying body.
    void RotationToHips(const GameObjectComp& object, const RagDollComp& ragdoll, const ActiveRagDollComp& request);

private:
    void Activate(Host::Ecs::Entity e, RagDollComp& ragdoll, ActiveRagDollComp& request);
    void Blend(RagDollComp& ragdoll, const ActiveRagDollComp& request, float t);
    void SetRagDollCameraPriority(Host::Ecs::Systems& systems, int priority);

    Host::Ecs::World* _world = nullptr;
    Host::Ecs::Filter* _disabling = nullptr;
    Host::Ecs::Filter* _requests = nullptr;
    GameConfig* _config = nullptr;
    Host::Time* _time = nullptr;
};

} // namespace Kestrine
