// Takes over its animator's root motion: moves its own object by the root
// delta, or with usePhysics sets the rigid body's horizontal velocity.
#pragma once

#include "host/anim/Animator.h"
#include "host/scene/Behaviour.h"

namespace Host {
class Rigidbody;
}

namespace Kestrine {

class RootMotionHelper : public Host::Behaviour {
public:
    bool usePhysics = false;
    template <class V>
    void Fields(V& v) {
        v("usePhysics", usePhysics);
    }

    void Awake() override;
    void OnAnimatorMove() override;

private:
    Host::ComponentHandle<Host::Animator> _animator;
    Host::ComponentHandle<Host::Rigidbody> _body;
};

} // namespace Kestrine
