// The ties between police units or noises and the objects that draw them.
#pragma once

#include "core/bridge/MonoLink.h"
#include "host/ecs/Entity.h"
#include "host/scene/Fields.h"
#include "vehicles/wanted/NoiseView.h"
#include "vehicles/wanted/VisorView.h"

namespace Kestrine {

// On a cone view object.
struct VisorViewComp {
    Host::ComponentHandle<VisorView> visorView;
    template <class V>
    void Fields(V& v) {
        v("visorView", visorView);
    }
};

// On a noise whose debug view has been made.
struct NoiseHasViewComp {
    Host::Ecs::PackedEntity ViewEntity;
};

// On a noise view object.
struct NoiseViewComp {
    Host::ComponentHandle<NoiseView> noiseView;
    template <class V>
    void Fields(V& v) {
        v("noiseView", noiseView);
    }
};

// While any entity has it, every live unit's cone and every noise is drawn.
struct DebugWantedComp {};

class VisorViewLink : public MonoLink<VisorViewComp> {};
class NoiseViewLink : public MonoLink<NoiseViewComp> {};

} // namespace Kestrine
