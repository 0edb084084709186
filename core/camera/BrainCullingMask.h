// Keeps the main camera's culling mask matched to the live virtual camera:
// its VirtualCameraCullingMask when it has one, else the camera's own mask
// remembered at first use.
#pragma once

#include "host/camera/Camera.h"
#include "host/camera/CameraBrain.h"
#include "host/scene/Behaviour.h"

#include <cstdint>

namespace Kestrine {

class VirtualCameraCullingMask : public Host::Behaviour {
public:
    int32_t CullingMask = -1;

    template <class V>
    void Fields(V& v) {
        v("CullingMask", CullingMask);
    }
};

class BrainCullingMask : public Host::Behaviour {
public:
    template <class V>
    void Fields(V&) {}

    BrainCullingMask() = default;
    BrainCullingMask(const BrainCullingMask& other) : Host::Behaviour(other) {}

    void OnEnable() override;
    void OnDisable() override;

private:
    void EnsureInited();
    void Apply(Host::VirtualCamera* newCamera);

    Host::ComponentHandle<Host::CameraBrain> _brain;
    Host::ComponentHandle<Host::Camera> _camera;
    int32_t _defaultCullingMask = -1;
    bool _inited = false;
    int _subscription = 0;
};

// After every late update, the synced camera takes the target camera's field of view.
class SyncCamerasFov : public Host::Behaviour {
public:
    static constexpr int kExecutionOrder = 2000;

    Host::ComponentHandle<Host::Camera> _syncedCamera;
    Host::ComponentHandle<Host::Camera> _targetCamera;

    template <class V>
    void Fields(V& v) {
        v("_syncedCamera", _syncedCamera);
        v("_targetCamera", _targetCamera);
    }

    void LateUpdate() override;
};

} // namespace Kestrine
