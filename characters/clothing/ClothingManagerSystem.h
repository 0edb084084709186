// Dresses every wardrobe with the cloth configurations of this frame's
// ClothingWearingEvents: each configuration fills the slot of its cloth
// type and swaps the models on its named body parts. Base-layer slots
// replace children tagged "Clothing", the others "SecondClothing".
#pragma once

#include "characters/clothing/ClothingComps.h"
#include "host/ecs/Systems.h"

#include <optional>

namespace Host {
class Resources;
}

namespace Kestrine {

class EventBus;

class ClothingManagerSystem final : public Host::Ecs::IInitSystem, public Host::Ecs::IRunSystem {
public:
    static constexpr const char* ClothingTag = "Clothing";
    static constexpr const char* SecondClothingTag = "SecondClothing";

    void Init(Host::Ecs::Systems& systems) override;
    void Run(Host::Ecs::Systems& systems) override;

    // The slot a cloth type fills and whether it is worn over the base
    // layer; none for a type outside the table.
    struct Slot {
        ClothConfigPtr ClothingManagerComp::*config;
        bool secondCloth;
    };
    static std::optional<Slot> SlotOf(ClothType type);

    void UpdateClothing(const ClothingManagerComp& clothingManagerComp, const ClothConfig& clothingConfig,
                        bool secondCloth);

private:
    Host::Ecs::World* _world = nullptr;
    Host::Ecs::Filter* _wardrobes = nullptr;
    EventBus* _bus = nullptr;
    Host::Resources* _resources = nullptr;
};

} // namespace Kestrine
