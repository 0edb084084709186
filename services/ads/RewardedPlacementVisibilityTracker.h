// On a rewarded offer (a button or panel): every tenth of a real second it
// checks whether the offer's image shows (its alpha, times its canvas
// group's) above 0.9, and reports each rise above that line to the ad
// service once. The last visibility is kept across a disable.
#pragma once

#include "core/ads/AdPlacement.h"
#include "host/scene/Behaviour.h"
#include "host/scene/ObjectHandle.h"
#include "host/tasks/CancellationToken.h"
#include "host/tasks/Routine.h"
#include "host/ui/Image.h"

#include <optional>
#include <string>

namespace Host {
class CanvasGroup;
}

namespace Kestrine {

class IAdsService;

class RewardedPlacementVisibilityTracker : public Host::Behaviour {
public:
    static constexpr float AlphaVisibilityThreshold = 0.9f;
    static constexpr double CheckTimeSpan = 0.1; // seconds of real time

    EAdPlacement _placement = EAdPlacement::None;
    Host::ComponentHandle<Host::Image> _imageChecker;

    template <class V>
    void Fields(V& v) {
        v("_placement", _placement);
        v("_imageChecker", _imageChecker);
    }

    RewardedPlacementVisibilityTracker() = default;
    // A copy takes the designer's fields; its loop and state are its own.
    RewardedPlacementVisibilityTracker(const RewardedPlacementVisibilityTracker& other)
        : Behaviour(other), _placement(other._placement), _imageChecker(other._imageChecker) {}

    void SetExtraData(std::string extraData) { _extraData = std::move(extraData); }
    bool IsVisible() const { return isVisible; }

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    Host::Routine CheckLoop(Host::CancellationToken token);
    void Check();

    Host::CancellationSource _cts;
    Host::ComponentHandle<Host::CanvasGroup> _parentCanvas;
    bool isVisible = false;
    IAdsService* _adsService = nullptr;
    std::optional<std::string> _extraData;
};

} // namespace Kestrine
