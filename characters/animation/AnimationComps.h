// A character's animator and an NPC's random animation ranges.
#pragma once

#include "core/bridge/MonoLink.h"
#include "host/anim/Animator.h"
#include "host/render/MeshRenderer.h"

#include <vector>

namespace Kestrine {

struct AnimControllerComp {
    Host::ComponentHandle<Host::Animator> animator;
    template <class V>
    void Fields(V& v) {
        v("animator", animator);
    }
};

struct AnimParamsComp {
    Host::Vector2 speedRange{0.0f};
    Host::Vector2 typeRange{0.0f};
    Host::Vector2 genderRange{0.0f};
    template <class V>
    void Fields(V& v) {
        v("speedRange", speedRange);
        v("typeRange", typeRange);
        v("genderRange", genderRange);
    }
};

// The player's renderers hidden when he got into a car: the ones shown again
// when he gets out, and no others.
struct SeatHiddenRenderersComp {
    std::vector<Host::ComponentHandle<Host::MeshRenderer>> renderers;
};

class AnimControllerLink : public MonoLink<AnimControllerComp> {};
class AnimParamsLink : public MonoLink<AnimParamsComp> {};

} // namespace Kestrine
