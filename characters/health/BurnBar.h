// A health bar element: the main fill jumps to the new progress, the
// trailing fill follows it after a cooldown that each change restarts, so a
// hit shows what it took for a moment. Both fills are optional images.
#pragma once

#include "host/scene/Behaviour.h"
#include "host/ui/Image.h"

namespace Kestrine {

class BurnBar : public Host::Behaviour {
public:
    Host::ComponentHandle<Host::Image> main;
    Host::ComponentHandle<Host::Image> trail;
    float cooldown = 0.5f; // seconds before the trail catches up

    template <class V>
    void Fields(V& v) {
        v("main", main);
        v("trail", trail);
        v("cooldown", cooldown);
    }

    void SetProgress(float progress, bool force);
    void Update() override;

    float Progress() const { return _target; }
    float TrailProgress() const { return _trail; }

private:
    void Apply();

    float _target = 1.0f;
    float _trail = 1.0f;
    float _wait = -1.0f; // seconds left before the trail jumps; < 0 when idle
};

} // namespace Kestrine
