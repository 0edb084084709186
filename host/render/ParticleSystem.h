// The particle behaviour: an emitter on a scene object. Play, Stop, Pause and
// IsAlive reach the particle systems of the children too, unless asked not to.
// When a played system has finished (no emission, no particles left, here
// and in the children) its stop action runs: nothing, deactivate the object, destroy it, or send
// "OnParticleSystemStopped" to the object's behaviours.
#pragma once

#include "host/render/Material.h"
#include "host/render/ParticleCollision.h"
#include "host/render/ParticleEmitter.h"
#include "host/scene/Behaviour.h"

#include <functional>
#include <vector>

namespace Host {

enum class ParticleStopAction { None, Disable, Destroy, Callback };

template <>
struct EnumNames<ParticleStopAction> {
    static constexpr EnumName<ParticleStopAction> Values[] = {{ParticleStopAction::None, "None"},
                                                              {ParticleStopAction::Disable, "Disable"},
                                                              {ParticleStopAction::Destroy, "Destroy"},
                                                              {ParticleStopAction::Callback, "Callback"}};
};

class ParticleSystem : public Behaviour {
public:
    ParticleEmitter emitter;
    ParticleStopAction stopAction = ParticleStopAction::None;
    std::function<void()> onStopped; // code's own hook, besides the stop action

    template <class V>
    void Fields(V& v) {
        emitter.Fields(v);
        v("stopAction", stopAction);
    }

    void Play(bool withChildren = true);
    void Stop(bool withChildren = true, bool clear = false);
    void Pause(bool withChildren = true);
    void Clear(bool withChildren = true);
    bool IsPlaying() const { return emitter.IsPlaying(); }
    bool IsEmitting() const { return emitter.IsEmitting(); }
    bool IsPaused() const { return emitter.IsPaused(); }
    // Emitting or with live particles, here or (withChildren) below.
    bool IsAlive(bool withChildren = true) const;

    // The material the particles are drawn with: its colour tints theirs.
    // None (the default) draws them in their own colours.
    const MaterialPtr& SharedMaterial() const { return _material; }
    void SetSharedMaterial(MaterialPtr material) { _material = std::move(material); }

    // Called by the render stage once per frame with the scaled delta. With
    // collision on, the object's behaviours then hear OnParticleCollision
    // once for each object its particles hit in this step.
    void Simulate(float dt);
    // The collisions of the last step with `other`, appended to `out`; their count.
    int GetCollisionEvents(ObjectHandle other, std::vector<ParticleCollisionEvent>& out) const;

    void OnEnable() override;
    void OnDisable() override;

private:
    template <class F>
    void ForEach(bool withChildren, F&& f);
    void ReportCollisions();

    bool _stopPending = false;
    MaterialPtr _material;
    std::vector<ParticleCollisionEvent> _collisions; // of the last step
    std::vector<ObjectHandle> _hitObjects;
};

} // namespace Host
