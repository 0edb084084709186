// An NPC's voice: it sets its NPC type switch at start and, while talking,
// says something now and then (a random wait of game time between the two
// delays, then a draw against talkingProbability). A hit by a body on
// collisionLayer or by a gun cries out; a gun hit or death ends the talking.
#pragma once

#include "host/audio/AudioReferences.h"
#include "host/scene/Behaviour.h"
#include "host/tasks/Routine.h"

namespace Host {
class IRandom;
}

namespace Kestrine {

class NpcSounds : public Host::Behaviour {
public:
    Host::SwitchReference npcType;
    bool isTalking = true;
    float talkingProbability = 1.0f;
    float talkingMinDelay = 5.0f;
    float talkingMaxDelay = 10.0f;
    int collisionLayer = 9;

    template <class V>
    void Fields(V& v) {
        v("npcType", npcType);
        v("isTalking", isTalking);
        v("talkingProbability", talkingProbability);
        v("talkingMinDelay", talkingMinDelay);
        v("talkingMaxDelay", talkingMaxDelay);
        v("collisionLayer", collisionLayer);
    }

    // The run's random source; without one the NPC stays silent between hits.
    void SetRandom(Host::IRandom* random) { _random = random; }

    void Start() override;
    void OnCollisionEnter(const Host::Collision& collision) override;
    void PlayDamagedSound(const Host::SwitchReference& damagerGunType);
    void Die();
    bool OnMessage(std::string_view name, const std::any& argument) override;

private:
    Host::Routine Talk();
    void StopTalking();

    Host::IRandom* _random = nullptr;
    Host::RoutineHandle _talking;
};

} // namespace Kestrine
