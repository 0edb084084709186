// The ring around an NPC that can be attacked by walking up to it: shown,
// sized to the interaction radius, and emptied as the countdown runs.
#pragma once

#include "host/render/SpriteRenderer.h"
#include "host/scene/Behaviour.h"
#include "host/scene/Fields.h"
#include "host/scene/ObjectHandle.h"

namespace Kestrine {

class AttackIndicatorView : public Host::Behaviour {
public:
    Host::ComponentHandle<Host::SpriteRenderer> spriteRenderer;

    template <class V>
    void Fields(V& v) {
        v("spriteRenderer", spriteRenderer);
    }

    void SetActive(bool active);
    // The drawn arc: 360 degrees at fill 0, none at fill 1.
    void SetFill(float fill);
    void SetRadius(float radius);
};

} // namespace Kestrine
