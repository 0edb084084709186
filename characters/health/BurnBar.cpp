#include "characters/health/BurnBar.h"

#include "host/scene/SceneObject.h"
#include "host/time/Time.h"

#include <cmath>
#include <limits>

namespace Kestrine {

void BurnBar::SetProgress(float progress, bool force) {
    if (std::abs(progress - _target) < std::numeric_limits<float>::epsilon()) return;
    _target = progress;
    if (force || !Object().ActiveInHierarchy()) {
        _trail = progress;
        _wait = -1.0f;
    } else {
        _wait = cooldown;
    }
    Apply();
}

void BurnBar::Update() {
    if (_wait < 0.0f) return;
    _wait -= GetTime().DeltaTime();
    if (_wait > 0.0f) return;
    _wait = -1.0f;
    _trail = _target;
    Apply();
}

void BurnBar::Apply() {
    if (Host::Image* image = main.Get()) image->SetFillAmount(_target);
    if (Host::Image* image = trail.Get()) image->SetFillAmount(_trail);
}

} // namespace Kestrine
