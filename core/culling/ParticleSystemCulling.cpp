/*
 * Runs a particle effect only while its sphere is in view. OnEnable calls TryInit and Update
 * repeats it until a CameraRig is registered; after that the group's events drive Apply, which
 * switches the particles and renderers together. Disabling restores the effect and clears the
 * started flag, while the group itself is kept for the next enabling.
 */
#include "core/culling/ParticleSystemCulling.h"

#include "core/camera/CameraRig.h"
#include "core/culling/TypedHandle.h"
#include "core/runner/ServiceLocator.h"
#include "host/scene/Scene.h"
#include "host/scene/SceneObject.h"

namespace Kestrine {

void ParticleSystemCulling::OnEnable() { TryInit(); }

void ParticleSystemCulling::Update() {
    if (!_isInit) TryInit();
}

void ParticleSystemCulling::TryInit() {
    CameraRig* rig = nullptr;
    if (!ServiceLocator::TryGet(rig) || !rig) return;
    target = Object().GetHandle<Host::ParticleSystem>();
    // Collected only while the list is empty, so a restart does not add the same renderers twice.
    if (particleRenderers.empty())
        if (Host::ParticleSystem* particles = target.Get())
            for (Host::MeshRenderer* renderer : particles->Object().GetBehavioursInChildren<Host::MeshRenderer>(true))
                particleRenderers.push_back(TypedHandle(*renderer));
    if (!_group.IsAlive()) {
        Host::CullingGroup& group = Object().AddBehaviour<Host::CullingGroup>();
        group.SetBoundingSpheres({{GetTransform().Position(), cullingRadius}});
        group.SetBoundingSphereCount(1);
        group.onStateChanged = [self = TypedHandle(*this)](const Host::CullingGroupEvent& e) {
            if (ParticleSystemCulling* culling = self.Get()) culling->Apply(e.isVisible);
        };
        _group = TypedHandle(group);
        // The callback only passes on events, so the visibility at the start is applied here by
        // hand. Index 0 is the group's single sphere.
        Apply(group.IsVisible(0));
    }
    _group->SetEnabled(true);
    _isInit = true;
}

void ParticleSystemCulling::Apply(bool visible) {
    if (Host::ParticleSystem* particles = target.Get()) {
        if (visible)
            particles->Play(true);
        else
            particles->Pause(true);
    }
    // Renderers are switched even if the particle system is gone; dead handles are skipped.
    for (const auto& handle : particleRenderers)
        if (Host::MeshRenderer* renderer = handle.Get()) renderer->SetEnabled(visible);
}

void ParticleSystemCulling::OnDisable() {
    if (Host::CullingGroup* group = _group.Get()) group->SetEnabled(false);
    // The target is looked up only once the rig is found, so a component disabled before that has
    // nothing to restore.
    if (target.IsAlive()) Apply(true);
    // Lets Update go on retrying if no rig is registered at the next enabling.
    _isInit = false;
}

void ParticleSystemCulling::OnDestroy() {
    if (Host::CullingGroup* group = _group.Get(); group && !group->IsPendingDestroy()) GetScene().Destroy(*group);
}

} // namespace Kestrine
