// Stops the mesh renderers under an object casting shadows while the camera
// cannot see it: one culling-group sphere that follows the object. Starts
// once the camera rig is registered, trying every frame until then; nothing
// changes before the first change of visibility. Disabled, every renderer
// casts shadows. Designer field: "cullingRadius" (10).
#pragma once

#include "host/render/CullingGroup.h"
#include "host/render/MeshRenderer.h"
#include "host/scene/Behaviour.h"
#include "host/scene/ObjectHandle.h"

#include <vector>

namespace Kestrine {

class ShadowCasterCulling : public Host::Behaviour {
public:
    float cullingRadius = 10.0f;

    template <class V>
    void Fields(V& v) {
        v("cullingRadius", cullingRadius);
    }

    ShadowCasterCulling() = default;
    ShadowCasterCulling(const ShadowCasterCulling& other) : Behaviour(other), cullingRadius(other.cullingRadius) {}

    void OnEnable() override;
    void Update() override;
    void OnDisable() override;
    void OnDestroy() override;

    bool IsInit() const { return _isInit; }
    Host::CullingGroup* Group() const { return _group.Get(); }

private:
    void TryInit();
    void CastShadows(bool on);

    Host::ComponentHandle<Host::CullingGroup> _group;
    Host::ObjectHandle _transform;
    std::vector<Host::ComponentHandle<Host::MeshRenderer>> _renderers;
    std::vector<Host::BoundingSphere> _spheres; // the one sphere handed to the group
    bool _isInit = false;
};

} // namespace Kestrine
