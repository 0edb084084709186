// Lists each active gun holder's candidate targets from the contacts of its
// detection sphere; drops the player's candidates that went off screen or
// out of range; shows bars and possible-target marks; holds a holder with a
// chosen target still.
#pragma once

#include "characters/shared/CombatComps.h"
#include "characters/targets/ListedTargets.h"
#include "host/ecs/Systems.h"
#include "host/scene/ObjectHandle.h"

#include <cstdint>
#include <vector>

namespace Host {
class Camera;
class Time;
struct OmbrixGameConfig;
} // namespace Host

namespace Kestrine {

class MonoEntity;
struct AttackTargetsComp;
struct ForceAttackComp;
struct GameConfig;
struct HpBarUpdateComp;
struct PlayerComp;

class AttackTargetDetectSystem final : public Host::Ecs::IInitSystem, public Host::Ecs::IRunSystem {
public:
    void Init(Host::Ecs::Systems& systems) override;
    void Run(Host::Ecs::Systems& systems) override;

private:
    // What detection asks of a candidate that no contact changes.
    struct Candidate {
        bool eligible = false; // attackable with a fraction, not dead, not a burning car
        bool car = false;
        bool showsBar = false; // a bar of its own: not the player's, not a car's
        Fraction fraction{};
    };
    // A contact side looked up once a walk, by behaviour slot.
    struct Resolved {
        uint32_t walk = 0; // the slot holds nothing unless this is the current walk
        uint32_t generation = 0;
        const Host::Scene* scene = nullptr;
        Host::Ecs::Entity entity = 0;
        bool alive = false;
        bool described = false; // `candidate` filled in
        Candidate candidate;
    };

    bool OnScreen(Host::Ecs::Entity e) const;
    // The living entity behind a contact's side; null when it has none.
    Resolved* ContactEntity(const Host::ComponentHandle<MonoEntity>& handle);
    Candidate Describe(Host::Ecs::Entity candidate) const;
    void Examine(Host::Ecs::Entity holder, Host::Ecs::Entity candidate, const Candidate& described);
    void Drop(Host::Ecs::Entity holder, Host::Ecs::Entity candidate, bool hideBar);
    void BlockMovement();

    Host::Ecs::World* _world = nullptr;
    Host::Ecs::Filter* _holders = nullptr;
    Host::Ecs::Filter* _stays = nullptr;
    Host::Ecs::Filter* _listed = nullptr;
    Host::Ecs::Filter* _blocks = nullptr;
    const GameConfig* _config = nullptr;
    const Host::OmbrixGameConfig* _remote = nullptr;
    Host::Camera* _camera = nullptr;
    Host::Time* _time = nullptr;
    Host::Ecs::Pool<GunHolderComp>* _holderPool = nullptr;
    Host::Ecs::Pool<PlayerComp>* _players = nullptr;
    Host::Ecs::Pool<AttackTargetsComp>* _lists = nullptr;
    Host::Ecs::Pool<ForceAttackComp>* _forced = nullptr;
    Host::Ecs::Pool<HpBarUpdateComp>* _barUpdates = nullptr;
    static constexpr uint8_t kExamining = 1, kIndexed = 2; // kIndexed: its list is in _listedTargets
    std::vector<uint8_t> _examining;                       // holders that examine contacts this frame, by entity
    ListedTargets _listedTargets;
    std::vector<Resolved> _resolved; // by behaviour slot, for the current walk
    struct Examining {
        Host::Ecs::Entity holder = -1;
        bool isPlayer = false;
        const GunHolderComp* gun = nullptr;
        AttackTargetsComp* list = nullptr; // looked up at its first listing
    };
    Examining _current; // the holder whose contacts the walk is in
    uint32_t _walk = 0;
};

} // namespace Kestrine
