// Prepares each ragdoll once: collects the colliders, bodies and bones under
// its root, switches colliders off and bodies out of collision detection,
// records the first poses of the two stand-up clips, and hands the ragdoll
// to ActivateRagDollSystem in its animated state (DisableRagDollComp and
// RagDollReadyComp).
#pragma once

#include "characters/shared/CharacterComps.h"
#include "host/ecs/Systems.h"

#include <string_view>
#include <vector>

namespace Host {
class SceneObject;
}

namespace Kestrine {

class RagDollSystem final : public Host::Ecs::IInitSystem, public Host::Ecs::IRunSystem {
public:
    void Init(Host::Ecs::Systems& systems) override;
    void Run(Host::Ecs::Systems& systems) override;

    // Entry i = bone i's local position and rotation now.
    static void FillBoneTransforms(const std::vector<Host::ObjectHandle>& bones, std::vector<BoneTransform>& poses);
    // The bones' poses at time 0 of the entity's animator clip of that name;
    // false, leaving `poses` zero-filled, when the animator has no such clip.
    // The character and its bones are left as they were.
    bool FillAnimationStartBoneTransforms(Host::Ecs::Entity e, std::string_view clipName,
                                          const std::vector<Host::ObjectHandle>& bones,
                                          std::vector<BoneTransform>& poses);

private:
    void Prepare(Host::Ecs::Entity e, RagDollComp& ragdoll);

    Host::Ecs::World* _world = nullptr;
    Host::Ecs::Filter* _unprepared = nullptr;
    std::vector<BoneTransform> _held; // the bones' poses while a clip is sampled
};

} // namespace Kestrine
