/*
 * Turns visibility changes reported by a culling group into the castShadows flag of the renderers
 * gathered by TryInit. OnEnable and Update both lead to TryInit until it succeeds; from then on
 * Update only moves the sphere. Disabling keeps the group, so the next enable gathers the
 * renderers anew but reuses a living group with its callback.
 */
#include "core/culling/ShadowCasterCulling.h"

#include "core/camera/CameraRig.h"
#include "core/culling/TypedHandle.h"
#include "core/runner/ServiceLocator.h"
#include "host/scene/Scene.h"
#include "host/scene/SceneObject.h"

namespace Kestrine {

void ShadowCasterCulling::OnEnable() { TryInit(); }

void ShadowCasterCulling::TryInit() {
    CameraRig* rig = nullptr;
    if (!ServiceLocator::TryGet(rig) || !rig) return;
    // Walked in place, into the list's own room: a prop switched on again
    // by distance allocates nothing.
    _renderers.clear();
    Object().FindBehaviourInChildren<Host::MeshRenderer>(true, [this](Host::MeshRenderer& renderer) {
        _renderers.push_back(TypedHandle(renderer));
        return false;
    });
    _transform = Object().Handle();
    if (!_group.IsAlive()) {
        Host::CullingGroup& group = Object().AddBehaviour<Host::CullingGroup>();
        // The radius is read only here; Update rewrites the position alone.
        _spheres = {{GetTransform().Position(), cullingRadius}};
        group.SetBoundingSpheres(_spheres);
        group.SetBoundingSphereCount(1);
        // Captures a handle, not this, so an event arriving after the component is gone does
        // nothing.
        group.onStateChanged = [self = TypedHandle(*this)](const Host::CullingGroupEvent& e) {
            if (ShadowCasterCulling* culling = self.Get()) culling->CastShadows(e.isVisible);
        };
        _group = TypedHandle(group);
    }
    _group->SetEnabled(true);
    _isInit = true;
}

void ShadowCasterCulling::Update() {
    if (!_isInit) {
        TryInit();
        return;
    }
    Host::CullingGroup* group = _group.Get();
    Host::SceneObject* own = _transform.Get();
    if (!group || !own || group->BoundingSpheres().empty()) return;
    // The group keeps its own copy: the moved sphere goes in place.
    _spheres[0].position = own->GetTransform().Position();
    group->BoundingSpheres()[0] = _spheres[0];
}

void ShadowCasterCulling::CastShadows(bool on) {
    for (const auto& handle : _renderers)
        if (Host::MeshRenderer* renderer = handle.Get()) renderer->castShadows = on;
}

void ShadowCasterCulling::OnDisable() {
    if (Host::CullingGroup* group = _group.Get()) group->SetEnabled(false);
    // With the group off no event would restore renderers last switched off as unseen.
    CastShadows(true);
    // Sends the next OnEnable or Update through TryInit, which switches the group on again.
    _isInit = false;
}

void ShadowCasterCulling::OnDestroy() {
    if (Host::CullingGroup* group = _group.Get(); group && !group->IsPendingDestroy()) GetScene().Destroy(*group);
}

} // namespace Kestrine
