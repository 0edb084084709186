// A scene object that explodes once, `Delay` seconds of game time after it
// first finds the entity world: a request at its position, the camera
// shake, and its effect shown.
#pragma once

#include "host/camera/ImpulseSource.h"
#include "host/ecs/World.h"
#include "host/scene/Behaviour.h"
#include "host/scene/Fields.h"
#include "host/scene/ObjectHandle.h"

namespace Kestrine {

class ExplosionObject : public Host::Behaviour {
public:
    Host::ComponentHandle<Host::ImpulseSource> impulseSource;
    Host::ObjectHandle Effect;
    float Delay = 0;
    float Damage = 0;
    float Impulse = 0;
    float Radius = 0;

    template <class V>
    void Fields(V& v) {
        v("impulseSource", impulseSource);
        v("Effect", Effect);
        v("Delay", Delay);
        v("Damage", Damage);
        v("Impulse", Impulse);
        v("Radius", Radius);
    }

    void Update() override;
    bool Exploded() const { return _exploded; }

private:
    void Explode();

    Host::Ecs::World* _world = nullptr; // looked up until the start-up has made it
    float _waited = 0;
    bool _exploded = false;
};

} // namespace Kestrine
