// The brain on the main camera: each late update it picks the live virtual
// camera (highest Priority among active, enabled ones; ties go to the most
// recently enabled), blends from the previous output to it over
// defaultBlendTime when the live camera changes (0 cuts), writes the result
// to its own object's pose and its Camera's field of view, and adds the
// shake of running impulses. CameraActivated(new, previous) is raised when
// the live camera changes; previous may be null.
#pragma once

#include "host/math/Math.h"
#include "host/scene/Behaviour.h"
#include "host/scene/Fields.h"
#include "host/scene/ObjectHandle.h"

#include <functional>
#include <utility>
#include <vector>

namespace Host {

class VirtualCamera;

enum class BlendStyle { Cut, Linear, EaseInOut };

template <>
struct EnumNames<BlendStyle> {
    static constexpr EnumName<BlendStyle> Values[] = {
        {BlendStyle::Cut, "Cut"}, {BlendStyle::Linear, "Linear"}, {BlendStyle::EaseInOut, "EaseInOut"}};
};

class CameraBrain : public Behaviour {
public:
    static constexpr int kExecutionOrder = 950;
    using ActivatedHandler = std::function<void(VirtualCamera* newCamera, VirtualCamera* previousCamera)>;

    BlendStyle defaultBlendStyle = BlendStyle::EaseInOut;
    float defaultBlendTime = 2.0f;

    template <class V>
    void Fields(V& v) {
        v("defaultBlendStyle", defaultBlendStyle);
        v("defaultBlendTime", defaultBlendTime);
    }

    CameraBrain() = default;
    CameraBrain(const CameraBrain& other)
        : Behaviour(other), defaultBlendStyle(other.defaultBlendStyle), defaultBlendTime(other.defaultBlendTime) {}

    VirtualCamera* ActiveVirtualCamera() const;
    bool IsBlending() const { return _blendDuration > 0.0f && _blendElapsed < _blendDuration; }

    int AddCameraActivatedListener(ActivatedHandler handler);
    void RemoveCameraActivatedListener(int id);

    // A camera shake: `velocity` (world units) decaying over `duration` seconds.
    void AddImpulse(const Vector3& velocity, float duration);

    // Chooses, blends and writes the output (LateUpdate calls it).
    void ManualUpdate(float deltaTime);
    void LateUpdate() override;

private:
    struct Impulse {
        Vector3 velocity;
        float duration;
        float elapsed;
    };

    VirtualCamera* ChooseLive() const;

    ComponentHandle<VirtualCamera> _active;
    Vector3 _blendFromPosition{0.0f};
    Quaternion _blendFromRotation{1.0f, 0.0f, 0.0f, 0.0f};
    float _blendFromFov = 60.0f;
    float _blendElapsed = 0.0f;
    float _blendDuration = 0.0f;
    std::vector<Impulse> _impulses;
    std::vector<std::pair<int, ActivatedHandler>> _listeners;
    int _lastListenerId = 0;
};

} // namespace Host
