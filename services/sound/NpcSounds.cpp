/*
 * Start sets the type switch and launches the Talk routine, whose handle is kept so that
 * StopTalking can end it. Hits arrive either as collisions or, like death, as direct calls or
 * messages by name. Sounds are posted on the NPC's own object, and without scene audio they are
 * skipped.
 */
#include "services/sound/NpcSounds.h"

#include "host/audio/Audio.h"
#include "host/physics/PhysicsScene.h"
#include "host/physics/Rigidbody.h"
#include "host/random/IRandom.h"
#include "host/scene/SceneObject.h"
#include "services/sound/SoundBehaviours.h"
#include "services/sound/SoundIds.h"

namespace Kestrine {

void NpcSounds::Start() {
    Host::Audio* audio = SceneAudio(*this);
    if (audio && npcType.IsValid()) audio->SetSwitch(SoundSwitchIds::SW_NPC_TYPE::GROUP, npcType.id, Object().Handle());
    // The random source must be set before Start; one given later does not start the talking.
    if (isTalking && _random) _talking = StartRoutine(Talk());
}

Host::Routine NpcSounds::Talk() {
    for (;;) {
        co_await Host::Seconds{_random->Range(talkingMinDelay, talkingMaxDelay)};
        // With a probability of 0.3 a draw of 0.25 speaks, while 0.6 stays silent and waits for a
        // new random delay.
        if (_random->Value() > talkingProbability) continue;
        if (Host::Audio* audio = SceneAudio(*this)) audio->PostEvent(SoundEventIds::NPC_TALKING, Object().Handle());
    }
}

void NpcSounds::OnCollisionEnter(const Host::Collision& collision) {
    Host::PhysicsScene* physics = Host::PhysicsScene::Find(GetScene());
    Host::Rigidbody* body = physics ? physics->GetRigidbody(collision.body) : nullptr;
    // Collisions without a rigidbody are ignored too. This path leaves the talking running.
    if (!body || body->Object().Layer() != collisionLayer) return;
    if (Host::Audio* audio = SceneAudio(*this)) audio->PostEvent(SoundEventIds::NPC_DAMAGE, Object().Handle());
}

void NpcSounds::PlayDamagedSound(const Host::SwitchReference& damagerGunType) {
    if (Host::Audio* audio = SceneAudio(*this)) {
        // The switch has to be set before the event is posted for the cry to use it. Without a
        // valid gun type the cry still plays, with the switch left as it was.
        if (damagerGunType.IsValid())
            audio->SetSwitch(SoundSwitchIds::SW_GUN_TYPE::GROUP, damagerGunType.id, Object().Handle());
        audio->PostEvent(SoundEventIds::NPC_DAMAGE, Object().Handle());
    }
    StopTalking(); // for good, even if it survives
}

void NpcSounds::Die() { StopTalking(); }

void NpcSounds::StopTalking() {
    if (_talking.IsValid()) StopRoutine(_talking);
    // Cleared so that a second stop, such as death after a gun hit, does nothing.
    _talking = {};
}

bool NpcSounds::OnMessage(std::string_view name, const std::any& argument) {
    if (name == "Die") {
        Die();
        return true;
    }
    if (name != "PlayDamagedSound") return false;
    // The pointer form of any_cast gives null for an empty or differently typed argument, so the
    // cry then plays without a gun type.
    const auto* gunType = std::any_cast<Host::SwitchReference>(&argument);
    PlayDamagedSound(gunType ? *gunType : Host::SwitchReference{});
    return true;
}

} // namespace Kestrine
