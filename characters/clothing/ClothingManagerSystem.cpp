/*
 * Applies clothing events to the wardrobes in the world. Run looks up the slot for each
 * configuration's cloth type, stores the configuration there, and UpdateClothing then swaps the
 * models on the matching body parts. The stored configuration and the visible models are separate:
 * the slot is filled even when no body part or model is found.
 */
#include "characters/clothing/ClothingManagerSystem.h"

#include "core/events/EventBus.h"
#include "core/events/GameEvents.h"
#include "host/content/Resources.h"
#include "host/scene/Scene.h"
#include "host/scene/SceneObject.h"

#include <vector>

namespace Kestrine {

using Host::Ecs::Entity;
using Host::Ecs::Inc;

void ClothingManagerSystem::Init(Host::Ecs::Systems& systems) {
    _world = &systems.GetWorld();
    _wardrobes = &systems.GetFilter<Inc<ClothingManagerComp>>();
    _bus = systems.TryGet<EventBus>();
    _resources = systems.TryGet<Host::Resources>();
}

// Returns a pointer to the wardrobe member, so Run can fill whichever slot applies with one
// assignment. A new cloth type needs a case here, or its configurations are skipped.
std::optional<ClothingManagerSystem::Slot> ClothingManagerSystem::SlotOf(ClothType type) {
    using C = ClothingManagerComp;
    switch (type) {
    case ClothType::Headwear:
        return Slot{&C::headwearConfig, true};
    case ClothType::Facewear:
        return Slot{&C::facewearConfig, true};
    case ClothType::HeadSwap:
        return Slot{&C::headSwapConfig, false};
    case ClothType::UpperBody:
        return Slot{&C::upperBodyConfig, false};
    case ClothType::UpperBodyAccessories:
        return Slot{&C::upperBodyAccessoriesConfig, true};
    case ClothType::LowerBody:
        return Slot{&C::lowerBodyConfig, false};
    case ClothType::Footwear:
        return Slot{&C::footwearConfig, false};
    case ClothType::Handwear:
        return Slot{&C::handwearConfig, false};
    case ClothType::SpecialItems:
        return Slot{&C::specialItemsConfig, true};
    }
    return std::nullopt;
}

void ClothingManagerSystem::UpdateClothing(const ClothingManagerComp& clothingManagerComp,
                                           const ClothConfig& clothingConfig, bool secondCloth) {
    // The two tags keep the layers apart: putting on an upper body leaves upper body accessories
    // on the same part in place.
    const char* tag = secondCloth ? SecondClothingTag : ClothingTag;
    for (const ClothConfig::ClothingPart& part : clothingConfig.parts) {
        Host::SceneObject* bodyPart = nullptr;
        // The first living object with the exact name is used; a name without a match skips that
        // part alone.
        for (const Host::ObjectHandle& candidate : clothingManagerComp.bodyParts)
            if (Host::SceneObject* object = candidate.Get(); object && object->Name() == part.bodyPartName) {
                bodyPart = object;
                break;
            }
        if (!bodyPart) continue;
        // Children are copied first: destroying changes the list.
        const std::vector<Host::SceneObject*> children = bodyPart->Children();
        // Children already marked for destruction can still be listed, for instance when two
        // configurations in one event dress the same part, so they are passed over.
        for (Host::SceneObject* child : children)
            if (child->CompareTag(tag) && !child->IsPendingDestroy()) bodyPart->GetScene().Destroy(*child);
        // Tested after the removal, so a part without a model undresses that body part.
        if (!_resources || !part.model.IsSet()) continue;
        const Host::ObjectHandle model = _resources->LoadTemplate(part.model.path);
        if (Host::SceneObject* original = model.Get()) {
            const Host::Transform& at = bodyPart->GetTransform();
            // The copy becomes a child of the body part at its pose. No tag is set here, so
            // whether a later change removes it depends on the tag it comes with.
            bodyPart->GetScene().Instantiate(*original, at.Position(), at.Rotation(), bodyPart);
        }
    }
}

void ClothingManagerSystem::Run(Host::Ecs::Systems&) {
    if (!_bus || !_bus->HasEvents<ClothingWearingEvent>()) return;
    Host::Ecs::Pool<ClothingWearingEvent>* events = nullptr;
    Host::Ecs::Filter& bodies = _bus->GetEventBodies(events);
    auto& wardrobes = _world->GetPool<ClothingManagerComp>();
    for (Entity event : bodies) {
        const ClothingWearingEvent& wearing = events->Get(event);
        // An event names no wardrobe, so each one in the world puts the clothes on.
        for (Entity e : *_wardrobes) {
            for (const ClothConfigPtr& config : wearing.clothConfigs) {
                if (!config) continue;
                const std::optional<Slot> slot = SlotOf(config->clothType);
                if (!slot) continue;
                ClothingManagerComp& wardrobe = wardrobes.Get(e);
                // Configurations apply in list order: of two with the same cloth type, the later
                // one keeps the slot.
                wardrobe.*(slot->config) = config;
                UpdateClothing(wardrobe, *config, slot->secondCloth);
            }
        }
    }
}

} // namespace Kestrine
