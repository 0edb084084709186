/*
 * Fills the player's bars from the ECS world and the saved player data. Awake subscribes to player
 * creation, health change and experience change, and all three lead to FillValues, which rereads
 * everything and not just the value that changed. Text and the armor and health sliders jump to
 * their values, while the experience bar climbs through a tween with particles around it.
 * OnDestroy has to end both the subscriptions and the tween, since their callbacks point back at
 * this panel.
 */
#include "ui/hud/HudPanel.h"

#include "characters/health/HealthComps.h"
#include "characters/player/PlayerComps.h"
#include "core/config/GameConfig.h"
#include "core/data/PlayerService.h"
#include "core/events/EventBus.h"
#include "core/events/GameEvents.h"
#include "core/runner/ServiceLocator.h"
#include "core/utils/CompositeFormat.h"
#include "host/ecs/World.h"
#include "host/scene/SceneObject.h"

#include <string>

namespace Kestrine {

using Host::Ecs::Inc;

// Copies the scene references only; the subscriptions and the running tween belong to the source
// panel, whose address their callbacks hold.
HudPanel::HudPanel(const HudPanel& other)
    : Host::Behaviour(other), hpSlider(other.hpSlider), hpRegenParticles(other.hpRegenParticles),
      armorSlider(other.armorSlider), armorObject(other.armorObject), hpText(other.hpText), expSlider(other.expSlider),
      expParticles(other.expParticles), expText(other.expText), levelText(other.levelText) {}

namespace {

// A share of a maximum; an empty or broken maximum shows an empty bar.
float Share(float value, float maximum) { return maximum > 0.0f ? value / maximum : 0.0f; }

void SetText(const Host::ComponentHandle<Host::Text>& handle, std::string text) {
    if (Host::Text* label = handle.Get()) label->SetText(std::move(text));
}

void SetSlider(const Host::ComponentHandle<Host::Slider>& handle, float value) {
    if (Host::Slider* slider = handle.Get()) slider->SetValue(value);
}

} // namespace

void HudPanel::Awake() {
    ServiceLocator::TryGet(_eventBus);
    ServiceLocator::TryGet(_world);
    ServiceLocator::TryGet(_playerService);
    ServiceLocator::TryGet(_gameConfig);
    if (_eventBus) {
        _disposables.push_back(
            _eventBus->SubSingleton<CreatePlayerEvent>([this](CreatePlayerEvent) { FillValues(false); }));
        _disposables.push_back(
            _eventBus->SubSingleton<HealthChangeEvent>([this](HealthChangeEvent) { FillValues(false); }));
        _disposables.push_back(_eventBus->SubSingleton<PlayerExpChangedEvent>(
            [this](PlayerExpChangedEvent e) { FillValues(e.NewLevel); }));
    }
    // Shows what is already there, since the player may have been created before this panel
    // subscribed.
    FillValues(false);
}

void HudPanel::OnDestroy() {
    for (auto& handle : _disposables) handle->Dispose();
    _disposables.clear();
    // The sequence ends in a callback that captures this, so it must not run on after the panel is
    // gone.
    _expTween.Kill();
}

void HudPanel::FillValues(bool newLevel) {
    bool hasArmor = false;
    if (_world) {
        auto& armors = _world->GetPool<ArmorComp>();
        for (Host::Ecs::Entity e : _world->GetFilter<Inc<PlayerComp, ArmorComp>>()) {
            const ArmorComp& armor = armors.Get(e);
            // Armor borrows the health label: 40 of 50 reads "40/50". That is why the health part
            // below runs only without armor; it would overwrite this text.
            SetText(hpText, CompositeFormat("{0:F0}/{1:F0}", {armor.value, armor.maxValue}));
            SetSlider(armorSlider, Share(armor.value, armor.maxValue));
            hasArmor = true;
        }
    }
    if (Host::SceneObject* armorGo = armorObject.Get()) armorGo->SetActive(hasArmor);

    if (!hasArmor && _world) {
        auto& players = _world->GetFilter<Inc<PlayerComp, HealthComp>>();
        if (players.GetEntitiesCount() > 0) {
            const Host::Ecs::Entity player = *players.begin();
            // Regeneration is optional on the player, so the pool is asked before Get; without the
            // component the particles are left alone.
            if (_world->GetPool<HealthRegenComp>().Has(player)) {
                const bool regenerating = _world->GetPool<HealthRegenComp>().Get(player).regenerating;
                if (Host::ParticleSystem* particles = hpRegenParticles.Get()) {
                    // This method runs on every health change, so particles already playing are
                    // not started again.
                    if (regenerating && !particles->IsPlaying()) {
                        particles->Play();
                        particles->Object().SetActive(true);
                    } else if (!regenerating && particles->Object().ActiveSelf()) {
                        particles->Object().SetActive(false);
                    }
                }
            }
            const HealthComp& health = _world->GetPool<HealthComp>().Get(player);
            SetText(hpText, CompositeFormat("{0:F0}/{1:F0}", {health.health, health.maxHealth}));
            SetSlider(hpSlider, Share(health.health, health.maxHealth));
        }
    }

    if (!_playerService) return;
    const auto& saved = _playerService->PlayerSaveData.Data();
    // Saved levels count from 0, so level 0 is shown as "1", while the lookup below takes the
    // saved number unchanged.
    SetText(levelText, std::to_string(saved.level + 1));
    // Without a game configuration the requirement is 0, which also gives a full bar below.
    const int required = _gameConfig ? _gameConfig->playerConfig.LevelDataAt(saved.level).requiredExp : 0;
    SetText(expText, CompositeFormat("{0}/{1}", {saved.exp, required}));
    // Nothing left to earn on this level: the bar is full.
    const float target = required > 0 ? static_cast<float>(saved.exp) / static_cast<float>(required) : 1.0f;

    Host::Slider* bar = expSlider.Get();
    if (!bar) return;
    // Captures the handle and not the pointer, because the tween calls this in later frames, when
    // the slider may no longer exist.
    auto setBar = [handle = expSlider](float value) {
        if (Host::Slider* slider = handle.Get()) slider->SetValue(value);
    };
    // A level gained plays in two halves: the bar first runs full for the old level, then climbs
    // from 0 to the new share. From 0.8, with 30 of 120 earned on the new level, it goes 0.8 to 1,
    // then 0 to 0.25.
    if (newLevel) {
        // Must come before _expTween is replaced, because it also kills the sequence still
        // running. The new one then starts from the value the bar has now, so it does not jump
        // back.
        StartBarEffect();
        _expTween = Host::TweenSequence();
        _expTween.Append(0.5f, bar->Value(), 1.0f, setBar).Append(0.5f, 0.0f, target, setBar).AppendCallback([this] {
            StopBarEffect();
        });
        _expTween.Play(*this);
    } else if (target > bar->Value()) {
        StartBarEffect();
        _expTween = Host::TweenSequence();
        _expTween.Append(1.0f, bar->Value(), target, setBar).AppendCallback([this] { StopBarEffect(); });
        _expTween.Play(*this);
    } else {
        // An equal or lower share is set directly, without particles.
        bar->SetValue(target);
    }
}

void HudPanel::StartBarEffect() {
    if (Host::ParticleSystem* particles = expParticles.Get(); particles && !particles->IsPlaying()) {
        particles->Play();
        particles->Object().SetActive(true);
    }
    // Stands outside the particle check: the old sequence has to end even when the effect is
    // already playing or there are no particles at all.
    _expTween.Kill();
}

// Runs as the last step of either sequence, so the particles last as long as the bar is climbing.
void HudPanel::StopBarEffect() {
    if (Host::ParticleSystem* particles = expParticles.Get()) {
        particles->Stop();
        particles->Object().SetActive(false);
    }
}

} // namespace Kestrine
