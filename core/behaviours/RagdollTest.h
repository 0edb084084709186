// A designer switch: setting `test` drops the character into its ragdoll
// once (animator off, every body below it simulated and nudged upwards).
#pragma once

#include "host/anim/Animator.h"
#include "host/scene/Behaviour.h"

namespace Kestrine {

class RagdollTest : public Host::Behaviour {
public:
    bool test = false;

    template <class V>
    void Fields(V& v) {
        v("test", test);
    }

    void OnEnable() override;
    void FixedUpdate() override;

private:
    Host::ComponentHandle<Host::Animator> _characterAnimator;
};

} // namespace Kestrine
