// The player's bars on the HUD: health (or armor while he has some), the
// experience bar with its fill effect, and the level. Refreshed when
// created and on player creation, health change and experience change.
#pragma once

#include "core/events/EventMarkers.h"
#include "host/render/ParticleSystem.h"
#include "host/scene/Behaviour.h"
#include "host/scene/ObjectHandle.h"
#include "host/tween/TweenSequence.h"
#include "host/ui/Slider.h"
#include "host/ui/Text.h"

#include <memory>
#include <vector>

namespace Host::Ecs {
class World;
}

namespace Kestrine {

class EventBus;
class PlayerService;
struct GameConfig;

class HudPanel : public Host::Behaviour {
public:
    Host::ComponentHandle<Host::Slider> hpSlider;
    Host::ComponentHandle<Host::ParticleSystem> hpRegenParticles;
    Host::ComponentHandle<Host::Slider> armorSlider;
    Host::ObjectHandle armorObject;
    Host::ComponentHandle<Host::Text> hpText;
    Host::ComponentHandle<Host::Slider> expSlider;
    Host::ComponentHandle<Host::ParticleSystem> expParticles;
    Host::ComponentHandle<Host::Text> expText;
    Host::ComponentHandle<Host::Text> levelText;

    template <class V>
    void Fields(V& v) {
        v("hpSlider", hpSlider);
        v("hpRegenParticles", hpRegenParticles);
        v("armorSlider", armorSlider);
        v("armorObject", armorObject);
        v("hpText", hpText);
        v("expSlider", expSlider);
        v("expParticles", expParticles);
        v("expText", expText);
        v("levelText", levelText);
    }

    HudPanel() = default;
    HudPanel(const HudPanel& other);

    void FillValues(bool newLevel);
    // The experience bar's running sequence (tests and the benchmark read it).
    const Host::TweenSequence& ExpTween() const { return _expTween; }

    void Awake() override;
    void OnDestroy() override;

private:
    void StartBarEffect();
    void StopBarEffect();

    EventBus* _eventBus = nullptr;
    Host::Ecs::World* _world = nullptr;
    PlayerService* _playerService = nullptr;
    GameConfig* _gameConfig = nullptr;
    std::vector<std::unique_ptr<IDisposable>> _disposables;
    Host::TweenSequence _expTween;
};

} // namespace Kestrine
