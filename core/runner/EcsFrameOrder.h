// The shape of the two system groups: the frame table (every entry by name,
// gameplay systems with their fixed position 1..144, framework entries with
// position 0), the physics-step table, the objects each group is offered,
// and the hooks that must learn of the game world. The composition root
// fills one of these for the whole game.
#pragma once

#include "core/runner/ServiceLocator.h"
#include "host/ecs/Systems.h"

#include <functional>
#include <string>
#include <vector>

namespace Kestrine {

struct EcsFrameOrderEntry {
    int Position = 0; // 1..144 for gameplay systems; 0 for cleaners, dispatch, deletion
    std::string Name;
};

using EcsOffer = std::function<void(Host::Ecs::Systems&)>;

// Offers the service registered under T, when there is one.
template <class T>
EcsOffer OfferService() {
    return [](Host::Ecs::Systems& systems) {
        T* service = nullptr;
        if (ServiceLocator::TryGet(service)) systems.Inject(*service);
    };
}

struct EcsFrameOrder {
    std::vector<EcsFrameOrderEntry> Frame;
    std::vector<EcsFrameOrderEntry> Physics;
    std::vector<EcsOffer> FrameOffers;
    std::vector<EcsOffer> PhysicsOffers;
    // Told the game world at start-up and nullptr at teardown.
    std::vector<std::function<void(Host::Ecs::World*)>> WorldListeners;
    // Run once both groups are initialised.
    std::vector<std::function<void()>> AfterStartUp;
};

// The frame's names of the bus's two systems.
inline constexpr const char* kInvokeSystemName = "InvokeSystem";
inline constexpr const char* kDestroyEventsSystemName = "DestroyEventsSystem";

} // namespace Kestrine
