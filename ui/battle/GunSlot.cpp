/*
 * Shows one gun as locked, normal or in hand, together with its ammunition, and turns a press into
 * a selection request. Init loads the configuration and subscribes once; UpdateUi then recomputes
 * the whole look from the restrictions, the player's GunHolderComp and the saved gun data, and
 * leaves _available and needRefill behind for Select and the owning selector. Select writes a
 * SelectGunComp on each player entity before it raises Selected. The configuration's address is
 * the gun's identity throughout, both for the gun in hand and for the saved data.
 */
#include "ui/battle/GunSlot.h"

#include "characters/player/PlayerComps.h"
#include "characters/shared/CombatComps.h"
#include "core/data/PlayerService.h"
#include "core/events/EventBus.h"
#include "core/events/GameEvents.h"
#include "core/restrictions/RestrictionsProcessor.h"
#include "core/runner/ServiceLocator.h"
#include "core/utils/CompositeFormat.h"
#include "host/content/Resources.h"
#include "host/ecs/World.h"
#include "host/log/Log.h"
#include "host/scene/SceneObject.h"
#include "ui/UIWindowsProvider.h"

#include <algorithm>
#include <string>

namespace Kestrine {

using Host::Ecs::Inc;

// Leaves _inited false and the listeners, subscriptions and loaded configuration behind, so a copy
// runs its own Init instead of sharing the source's state.
GunSlot::GunSlot(const GunSlot& other)
    : Host::Behaviour(other), gunConfig(other.gunConfig), icons(other.icons), lockedLevel(other.lockedLevel),
      titles(other.titles), selectedObjects(other.selectedObjects), normalObjects(other.normalObjects),
      blockedObjects(other.blockedObjects), ammoCounter(other.ammoCounter), infiniteAmmo(other.infiniteAmmo),
      ammoCounterText(other.ammoCounterText) {}

void GunSlot::SetActive(const std::vector<Host::ObjectHandle>& objects, bool active) {
    for (const auto& handle : objects)
        if (Host::SceneObject* object = handle.Get()) object->SetActive(active);
}

namespace {

void SetActiveOne(Host::SceneObject* object, bool active) {
    if (object) object->SetActive(active);
}

} // namespace

void GunSlot::Init() {
    // Both Awake and UpdateUi call Init, because a selector may refresh a slot before the slot's
    // own Awake. The flag is set before the work, so the subscription is made once and a failed
    // load is not tried again.
    if (_inited) return;
    _inited = true;
    ServiceLocator::TryGet(_eventBus);
    ServiceLocator::TryGet(_world);
    ServiceLocator::TryGet(_playerService);
    ServiceLocator::TryGet(_restrictions);
    UIWindowsProvider* provider = UIWindowsProvider::Instance();
    if (provider && provider->GetResources() && gunConfig.IsSet())
        _config = provider->GetResources()->LoadConfig<GunConfig>(gunConfig.path);
    if (!_config) Host::Log::Error("GunSlot: no gun config at \"" + gunConfig.path + "\"");
    if (_eventBus)
        _disposables.push_back(
            _eventBus->SubSingleton<GunDataUpdatedEvent>([this](const GunDataUpdatedEvent&) { UpdateUi(); }));
    if (_config) {
        for (const auto& handle : icons)
            if (Host::Image* icon = handle.Get()) icon->sprite = _config->sprite.path;
        for (const auto& handle : titles)
            if (Host::Text* title = handle.Get()) title->SetText(_config->title);
    }
}

void GunSlot::Awake() {
    Init();
    UpdateUi();
}

void GunSlot::OnDestroy() {
    for (auto& handle : _disposables) handle->Dispose();
    _disposables.clear();
}

void GunSlot::UpdateUi() {
    // An inactive or disabled slot keeps its present look, and Init waits as well.
    if (!IsActiveAndEnabled()) return;
    Init();
    needRefill = false;
    const GunConfig* config = _config.get();
    // Without a restrictions service any loaded gun is available. Without a configuration the slot
    // counts as locked and reads "0 lvl".
    _available = config && (!_restrictions || _restrictions->IsPasses(&config->levelRestriction));
    if (!_available) {
        SetActive(selectedObjects, false);
        SetActive(normalObjects, false);
        SetActive(blockedObjects, true);
        SetActiveOne(ammoCounter.Get(), false);
        if (Host::Text* text = lockedLevel.Get())
            text->SetText(CompositeFormat("{0} lvl", {config ? config->levelRestriction.level : 0}));
        return;
    }
    SetActive(blockedObjects, false);
    bool inHand = false;
    if (_world) {
        auto& holders = _world->GetPool<GunHolderComp>();
        // Compares addresses, not paths, so the gun in hand is recognised only when the holder and
        // this slot share one loaded configuration object.
        for (Host::Ecs::Entity e : _world->GetFilter<Inc<PlayerComp, GunHolderComp>>())
            inHand = inHand || holders.Get(e).gunConfig.get() == config;
    }
    SetActive(normalObjects, !inHand);
    SetActive(selectedObjects, inHand);

    const bool shows = config->gunClipSize > 0 || config->forceShowAmmo;
    SetActiveOne(ammoCounter.Get(), shows);
    if (Host::Text* text = ammoCounterText.Get()) text->Object().SetActive(shows && config->gunAmmoSize > 0);
    SetActiveOne(infiniteAmmo.Get(), shows && config->gunAmmoSize <= 0);
    int ammo = config->gunClipSize + config->gunAmmoSize; // a gun never loaded counts as full
    if (_playerService) {
        auto found = _playerService->GunDatas.find(config);
        if (found != _playerService->GunDatas.end()) {
            ammo = std::max(0, found->second.inClip + found->second.inAmmo);
            // Only the reserve is compared. With clip 30 and reserve 90, saved counts of 12 and 60
            // show 72 and need a refill, while 12 and 90 show 102 and do not. With no saved entry
            // the slot shows 120 and needs none.
            needRefill = shows && config->gunAmmoSize > 0 && found->second.inAmmo < config->gunAmmoSize;
        }
    }
    if (Host::Text* text = ammoCounterText.Get()) text->SetText(std::to_string(ammo));
}

void GunSlot::Select() {
    if (_muted || !_available || !_config) return;
    if (_world) {
        auto& requests = _world->GetPool<SelectGunComp>();
        for (Host::Ecs::Entity e : _world->GetFilter<Inc<PlayerComp>>()) {
            // A second press in the same frame overwrites the first request.
            SelectGunComp& request = requests.Has(e) ? requests.Get(e) : requests.Add(e);
            // The request carries the path, not the loaded object, so whoever handles it resolves
            // the gun from the path.
            request.GunConfig.path = gunConfig.path;
        }
    }
    // Comes after the requests are written, so a listener that mutes the slots or closes the
    // window cannot stop this selection. It is raised even if no player entity was found.
    Selected.Invoke(_config.get());
}

bool GunSlot::OnMessage(std::string_view name, const std::any&) {
    if (name != "Select") return false;
    Select();
    return true;
}

} // namespace Kestrine
