/*
 * Draws a unit's view cone and raises actions when the player is seen, lost or the view is reset.
 * UpdateVisuals starts the timed Detection routine, and _detected stays set until its delay ends.
 * A Hide during that time is only noted in _needHide and carried out by the routine, unless Show
 * cancels it first.
 */
#include "vehicles/wanted/VisorView.h"

#include "core/config/GameConfig.h"
#include "core/runner/ServiceLocator.h"
#include "host/scene/SceneObject.h"

namespace Kestrine {

namespace {

Host::SceneObject* ObjectOf(const Host::ComponentHandle<Host::Image>& image) {
    Host::Image* found = image.Get();
    return found ? &found->Object() : nullptr;
}

} // namespace

void VisorView::Awake() {
    GameConfig* config = nullptr;
    ServiceLocator::TryGet(config);
    _gameConfig = config;
}

void VisorView::Show() {
    if (Host::SceneObject* object = ObjectOf(image)) object->SetActive(true);
    _needHide = false;
    _hidden = false;
}

void VisorView::Hide() {
    if (_hidden) return;
    _needHide = true;
    if (_detected) return; // the detection hides the view when it ends
    if (Host::SceneObject* object = ObjectOf(image)) object->SetActive(false);
    _needHide = false;
    if (Host::SceneObject* object = ObjectOf(image2)) object->GetTransform().SetLocalScale(Host::Vector3(0.0f));
    Host::InvokeActions(reset);
    _hidden = true;
}

void VisorView::UpdateVisuals(float radius, float angle, bool seesPlayer) {
    if (_hidden) return;
    if (Host::Image* cone = image.Get()) {
        // An angle of 45 fills 0.25 of the circle, a 90 degree wedge.
        cone->SetFillAmount(angle / 180.0f);
        if (!onlyEvent) cone->color = seesPlayer ? color2 : color1;
        // Absolute each update: the filled wedge of twice the angle lies
        // around the unit's forward.
        Host::Transform& transform = cone->Object().GetTransform();
        transform.SetLocalEulerAngles(Host::Vector3(0.0f, 0.0f, angle));
        transform.SetLocalScale(Host::Vector3(2.0f * radius));
    }
    if (Host::Image* second = image2.Get()) second->SetFillAmount(angle / 180.0f);
    // A player still in view when the delay ends starts a new detection; _leaved limits the leave
    // actions to once per detection.
    if (seesPlayer && !_detected) {
        StartRoutine(Detection());
    } else if (!seesPlayer && _detected && !_leaved) {
        Host::InvokeActions(leave);
        _leaved = true;
    }
}

Host::Routine VisorView::Detection() {
    _detected = true;
    _leaved = false;
    Host::InvokeActions(detected);
    const float delay = _gameConfig ? _gameConfig->policeConfig.playerDetectDelay : 0.0f;
    co_await Host::Seconds{delay};
    _detected = false;
    // _detected must be cleared first, or Hide would only postpone itself again.
    if (_needHide) Hide();
}

} // namespace Kestrine
