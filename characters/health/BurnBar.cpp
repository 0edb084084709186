/*
 * SetProgress stores the target and either snaps both fills or starts a wait; Update then carries
 * the trailing fill through the wait and the run. The phase lives in _checking and _burning, and
 * Apply copies the two stored values to the images.
 */
#include "characters/health/BurnBar.h"

#include "host/scene/SceneObject.h"
#include "host/time/Time.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Kestrine {

bool BurnBar::IsActive() const { return Object().ActiveSelf(); }
void BurnBar::IsActive(bool active) { Object().SetActive(active); }

void BurnBar::SetProgress(float progress, bool force) {
    // Only an exactly equal value returns here, so a caller may repeat the same progress each
    // frame without restarting the wait.
    if (std::abs(progress - _target) < std::numeric_limits<float>::denorm_min()) return;
    _target = progress;
    if (force || !Object().ActiveInHierarchy()) {
        _trail = progress;
        _checking = _burning = false;
    } else {
        _burnTimer = burnCooldown;
        _checking = true;
    }
    Apply();
}

void BurnBar::Update() {
    const float dt = GetTime().DeltaTime();
    if (_burning) {
        if (_burnT <= 1.0f) {
            // A duration of zero or less steps past 1, which finishes the run in this update.
            _burnT += burnDuration > 0.0f ? dt / burnDuration : 2.0f;
            _trail = _burnStart + std::clamp(_burnT, 0.0f, 1.0f) * (_target - _burnStart);
        }
        if (_burnT > 1.0f) {
            _burning = false;
            _trail = _target;
            Apply();
            BurnDone.Invoke();
        } else {
            Apply();
        }
    }
    if (!_checking) return;
    // The wait ends on the update after the timer drops below zero, and the trail first moves one
    // update later, since the burn step above has already been passed.
    if (_burnTimer >= 0.0f) {
        _burnTimer -= dt;
        return;
    }
    // The pause is over: the trail starts from where it stands.
    _checking = false;
    _burning = true;
    _burnStart = _trail;
    _burnT = 0.0f;
}

void BurnBar::OnDisable() { _checking = _burning = false; }

void BurnBar::Apply() {
    if (Host::Image* image = main.Get()) image->SetFillAmount(_target);
    if (Host::Image* image = trail.Get()) image->SetFillAmount(_trail);
}

} // namespace Kestrine
