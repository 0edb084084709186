// The wanted stars: up to three, each filled by how much of the level is
// left before it is lost; a rise in stars plays the panel's trigger, its
// sound and its tweens once. Hidden while the wanted system is switched off.
#pragma once

#include "core/events/EventMarkers.h"
#include "host/scene/Behaviour.h"
#include "host/scene/ObjectHandle.h"
#include "host/tween/TweenAnimation.h"
#include "host/ui/Image.h"
#include "host/ui/UIAnimator.h"

#include <memory>
#include <vector>

namespace Host::Ecs {
class World;
class Filter;
} // namespace Host::Ecs

namespace Kestrine {

class EventBus;
struct GameConfig;

class WantedLevelPanel : public Host::Behaviour {
public:
    static constexpr const char* WantedTrigger = "WantedTrigger";

    std::vector<Host::ComponentHandle<Host::Image>> stars;
    std::vector<Host::ComponentHandle<Host::TweenAnimation>> starAnimations;
    Host::ObjectHandle starsObject;
    Host::ComponentHandle<Host::UIAnimator> animator;

    template <class V>
    void Fields(V& v) {
        v("stars", stars);
        v("starAnimations", starAnimations);
        v("starsObject", starsObject);
        v("animator", animator);
    }

    WantedLevelPanel() = default;
    WantedLevelPanel(const WantedLevelPanel& other);

    void UpdateState();

    void Awake() override;
    void Update() override { UpdateState(); }
    void OnDestroy() override;

private:
    Host::Routine OnWanted();

    std::vector<std::unique_ptr<IDisposable>> _disposables;
    Host::Ecs::World* _world = nullptr;
    Host::Ecs::Filter* _wantedFilter = nullptr;
    Host::Ecs::Filter* _disableFilter = nullptr;
    EventBus* _eventBus = nullptr;
    GameConfig* _gameConfig = nullptr;
};

} // namespace Kestrine
