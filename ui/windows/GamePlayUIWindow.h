// The window of normal play: the HUD's on-foot and in-car panels (one of
// them active at a time), and a police flash when the wanted level rises.
// While shown it puts the game back at the player's base time scale.
#pragma once

#include "core/events/EventMarkers.h"
#include "host/scene/ObjectHandle.h"
#include "host/tween/TweenAnimation.h"
#include "ui/UIWindowBase.h"
#include "ui/hud/InCarPanel.h"
#include "ui/hud/OutCarPanel.h"

#include <memory>
#include <vector>

namespace Host::Ecs {
class World;
}

namespace Kestrine {

class EventBus;
class PlayerService;

class GamePlayUIWindow : public UIWindowBase {
public:
    // Seconds of scaled time.
    static constexpr float PoliceEffectDuration = 3.0f;
    static constexpr float InterstitialCheckTime = 10.0f;

    // The quest panel and the currency effect come with the quests and items.
    Host::ComponentHandle<InCarPanel> inCarPanel;
    Host::ComponentHandle<OutCarPanel> outCarPanel;
    Host::ObjectHandle policeEffectObject;
    std::vector<Host::ComponentHandle<Host::TweenAnimation>> policeEffectAnimations;
    std::vector<Host::ComponentHandle<Host::TweenAnimation>> carEnterAnimations;
    std::vector<Host::ComponentHandle<Host::TweenAnimation>> carExitAnimations;

    template <class V>
    void Fields(V& v) {
        v("inCarPanel", inCarPanel);
        v("outCarPanel", outCarPanel);
        v("policeEffectObject", policeEffectObject);
        v("policeEffectAnimations", policeEffectAnimations);
        v("carEnterAnimations", carEnterAnimations);
        v("carExitAnimations", carExitAnimations);
    }

    GamePlayUIWindow() = default;
    GamePlayUIWindow(const GamePlayUIWindow& other);

    void EnsureInited() override;
    void Show(std::shared_ptr<UIWindowParameters> windowParameters) override;
    void Hide() override;
    void OnDestroy() override { Dispose(); }

    // Subscriptions held now (seven between Show and Hide).
    int SubscriptionCount() const { return static_cast<int>(_disposables.size()); }

private:
    void UpdateState();
    void SetInCarPanelActive(bool active);
    void Dispose();
    Host::Routine PlayPoliceEffect();
    Host::Routine TryShowGameplayWindowInterstitial();
    static void RestartAll(const std::vector<Host::ComponentHandle<Host::TweenAnimation>>& tweens);

    EventBus* _eventBus = nullptr;
    Host::Ecs::World* _world = nullptr;
    PlayerService* _playerService = nullptr;
    std::vector<std::unique_ptr<IDisposable>> _disposables;
    Host::RoutineHandle _interstitials;
};

} // namespace Kestrine
