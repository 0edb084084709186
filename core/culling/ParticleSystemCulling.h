// Pauses a particle effect (with its children) and hides its renderers
// while the camera cannot see its place: one culling-group sphere where the
// object stands when culling starts. Starts once the camera rig is
// registered, trying every frame until then. Disabled, the effect plays.
// Designer field: "cullingRadius" (10).
#pragma once

#include "host/render/CullingGroup.h"
#include "host/render/MeshRenderer.h"
#include "host/render/ParticleSystem.h"
#include "host/scene/Behaviour.h"
#include "host/scene/ObjectHandle.h"

#include <vector>

namespace Kestrine {

class ParticleSystemCulling : public Host::Behaviour {
public:
    float cullingRadius = 10.0f;
    Host::ComponentHandle<Host::ParticleSystem> target;
    std::vector<Host::ComponentHandle<Host::MeshRenderer>> particleRenderers;

    template <class V>
    void Fields(V& v) {
        v("cullingRadius", cullingRadius);
    }

    ParticleSystemCulling() = default;
    ParticleSystemCulling(const ParticleSystemCulling& other) : Behaviour(other), cullingRadius(other.cullingRadius) {}

    void OnEnable() override;
    void Update() override;
    void OnDisable() override;
    void OnDestroy() override;

    bool IsInit() const { return _isInit; }
    Host::CullingGroup* Group() const { return _group.Get(); }

private:
    void TryInit();
    void Apply(bool visible);

    Host::ComponentHandle<Host::CullingGroup> _group;
    bool _isInit = false;
};

} // namespace Kestrine
