// A health bar element: the main fill jumps to the new progress; the
// trailing fill waits burnCooldown seconds (each new value restarts the
// wait), then runs from where it stands to the progress over burnDuration
// and raises BurnDone, so a hit shows what it took for a moment. A bar that
// is hidden, or a forced value, sets both at once; hiding the bar drops a
// pending burn without BurnDone. Both fills are optional images; scaled time.
#pragma once

#include "host/scene/Behaviour.h"
#include "host/ui/Image.h"
#include "host/ui/UIEvent.h"

namespace Kestrine {

class BurnBar : public Host::Behaviour {
public:
    Host::ComponentHandle<Host::Image> main;
    Host::ComponentHandle<Host::Image> trail;
    float burnCooldown = 0.5f; // seconds before the trail moves
    float burnDuration = 0.3f; // seconds the trail takes to catch up
    Host::UIEvent<> BurnDone;

    template <class V>
    void Fields(V& v) {
        v("main", main);
        v("trail", trail);
        v("burnCooldown", burnCooldown);
        v("burnDuration", burnDuration);
    }

    BurnBar() = default;
    BurnBar(const BurnBar& other)
        : Host::Behaviour(other), main(other.main), trail(other.trail), burnCooldown(other.burnCooldown),
          burnDuration(other.burnDuration) {}

    void SetProgress(float progress, bool force);
    bool IsActive() const;
    void IsActive(bool active);

    void Update() override;
    void OnDisable() override;

    float Progress() const { return _target; }
    float TrailProgress() const { return _trail; }

private:
    void Apply();

    float _target = 1.0f;
    float _trail = 1.0f;
    bool _checking = false; // the cooldown runs
    float _burnTimer = 0.0f;
    bool _burning = false; // the trail moves
    float _burnStart = 0.0f;
    float _burnT = 0.0f;
};

} // namespace Kestrine
