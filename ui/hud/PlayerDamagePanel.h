// The red flash of a hit: every tween animation found under the panel when
// it is created restarts when the player takes damage. Listens only while
// enabled.
#pragma once

#include "core/events/EventMarkers.h"
#include "host/scene/Behaviour.h"
#include "host/tween/TweenAnimation.h"

#include <memory>
#include <vector>

namespace Kestrine {

class EventBus;

class PlayerDamagePanel : public Host::Behaviour {
public:
    template <class V>
    void Fields(V&) {}

    PlayerDamagePanel() = default;
    PlayerDamagePanel(const PlayerDamagePanel& other) : Host::Behaviour(other) {}

    void PlayAnimation();

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    std::vector<Host::ComponentHandle<Host::TweenAnimation>> _animations;
    EventBus* _eventBus = nullptr;
    std::unique_ptr<IDisposable> disposableSubscription;
};

} // namespace Kestrine
