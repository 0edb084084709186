// One gun in the gun selector: its picture and title, whether the player's
// level unlocks it, whether it is in hand, its ammunition; a press selects
// it unless the slot is muted or locked.
#pragma once

#include "core/config/GunConfig.h"
#include "core/events/EventMarkers.h"
#include "host/content/ResourceRef.h"
#include "host/scene/Behaviour.h"
#include "host/scene/ObjectHandle.h"
#include "host/ui/Image.h"
#include "host/ui/Text.h"
#include "host/ui/UIEvent.h"

#include <any>
#include <memory>
#include <string_view>
#include <vector>

namespace Host::Ecs {
class World;
}

namespace Kestrine {

class EventBus;
class PlayerService;
class RestrictionsProcessor;

class GunSlot : public Host::Behaviour {
public:
    // Names the gun by path; Init loads it into _config, and Select passes the same path on in its
    // request.
    Host::ResourceRef<GunConfig> gunConfig;
    std::vector<Host::ComponentHandle<Host::Image>> icons;
    Host::ComponentHandle<Host::Text> lockedLevel;
    std::vector<Host::ComponentHandle<Host::Text>> titles;
    std::vector<Host::ObjectHandle> selectedObjects;
    std::vector<Host::ObjectHandle> normalObjects;
    std::vector<Host::ObjectHandle> blockedObjects;
    Host::ObjectHandle ammoCounter;
    Host::ObjectHandle infiniteAmmo;
    Host::ComponentHandle<Host::Text> ammoCounterText;

    // Raised at the end of a successful Select, which has already checked _config, so listeners
    // get a non-null pointer.
    Host::UIEvent<const GunConfig*> Selected;
    // Recomputed by UpdateUi and read by WeaponSelector straight after it. True when an unlocked
    // gun's limited reserve is below its full size; a half-empty clip alone does not set it.
    bool needRefill = false;

    // Offers the scene-set members to a visitor by name. The copy constructor lists the same
    // members, so a new one belongs in both.
    template <class V>
    void Fields(V& v) {
        v("gunConfig", gunConfig);
        v("icons", icons);
        v("lockedLevel", lockedLevel);
        v("titles", titles);
        v("selectedObjects", selectedObjects);
        v("normalObjects", normalObjects);
        v("blockedObjects", blockedObjects);
        v("ammoCounter", ammoCounter);
        v("infiniteAmmo", infiniteAmmo);
        v("ammoCounterText", ammoCounterText);
    }

    GunSlot() = default;
    GunSlot(const GunSlot& other);

    void UpdateUi();
    void Select();
    static void SetActive(const std::vector<Host::ObjectHandle>& objects, bool active);
    bool Muted() const { return _muted; }
    // Muting stops Select but leaves the look unchanged.
    void Muted(bool muted) { _muted = muted; }
    // The loaded configuration (null when the path names none).
    const GunConfig* Config() const { return _config.get(); }

    void Awake() override;
    void OnDestroy() override;
    bool OnMessage(std::string_view name, const std::any& argument) override;

private:
    void Init();

    // These service pointers are borrowed, set in Init and may stay null, so each use tests them
    // first.
    EventBus* _eventBus = nullptr;
    Host::Ecs::World* _world = nullptr;
    PlayerService* _playerService = nullptr;
    RestrictionsProcessor* _restrictions = nullptr;
    std::vector<std::unique_ptr<IDisposable>> _disposables;
    // Shared ownership keeps the configuration alive behind the raw pointers that Config and
    // Selected hand out.
    std::shared_ptr<const GunConfig> _config;
    bool _inited = false;
    // Result of the last UpdateUi. It starts false, so a press before the first refresh does
    // nothing.
    bool _available = false;
    bool _muted = false;
};

} // namespace Kestrine
