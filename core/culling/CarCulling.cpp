/*
 * Links a car's rigid body to a culling group that this component adds to its own object. Enabling
 * creates the group or switches the existing one back on, Update moves its sphere to the car, and
 * its events reach OnStateChanged, which sets the body. The group survives disabling and goes when
 * the component is destroyed.
 */
#include "core/culling/CarCulling.h"

#include "core/culling/TypedHandle.h"
#include "host/scene/Scene.h"
#include "host/scene/SceneObject.h"

namespace Kestrine {

void CarCulling::OnEnable() {
    _transform = Object().Handle();
    if (!_group.IsAlive()) {
        Host::CullingGroup& group = Object().AddBehaviour<Host::CullingGroup>();
        group.SetBoundingSpheres({{GetTransform().Position(), cullingRadius}});
        group.SetBoundingSphereCount(1);
        // Captures a handle instead of this, so an event arriving after the component is gone
        // finds null and does nothing.
        group.onStateChanged = [self = TypedHandle(*this)](const Host::CullingGroupEvent& event) {
            if (CarCulling* culling = self.Get()) culling->OnStateChanged(event);
        };
        _group = TypedHandle(group);
    }
    _group->SetEnabled(true);
}

void CarCulling::Update() {
    Host::CullingGroup* group = _group.Get();
    Host::SceneObject* own = _transform.Get();
    if (group && own && !group->BoundingSpheres().empty())
        group->BoundingSpheres()[0].position = own->GetTransform().Position();
}

void CarCulling::OnStateChanged(const Host::CullingGroupEvent& event) {
    Host::Rigidbody* body = rigidbody.Get();
    if (!body) return;
    if (event.HasBecomeInvisible()) body->SetKinematic(true);
    if (event.HasBecomeVisible()) body->SetKinematic(false);
}

void CarCulling::OnDisable() {
    if (Host::CullingGroup* group = _group.Get()) group->SetEnabled(false);
    // With the group off, no event would release a car disabled out of view, and it would stay
    // kinematic.
    if (Host::Rigidbody* body = rigidbody.Get()) body->SetKinematic(false);
}

void CarCulling::OnDestroy() {
    // The group may already be queued for destruction, for instance along with the object, and is
    // then not destroyed again.
    if (Host::CullingGroup* group = _group.Get(); group && !group->IsPendingDestroy()) GetScene().Destroy(*group);
}

} // namespace Kestrine
