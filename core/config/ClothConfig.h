// Clothing: the outfit pieces a pickup puts on, and the inventory's entries.
#pragma once

#include "core/config/ConfigAssets.h"
#include "host/scene/Fields.h"

#include <string>
#include <vector>

namespace Kestrine {

// Says where a ClothConfig belongs. It is a different scale from ClothesCategory: 1 is Facewear
// here but Body there, so a value of one must not be cast to the other.
enum class ClothType : int {
    Headwear = 0,
    Facewear = 1,
    HeadSwap = 2,
    UpperBody = 3,
    UpperBodyAccessories = 4,
    LowerBody = 5,
    Footwear = 6,
    Handwear = 7,
    SpecialItems = 8
};

// One outfit piece may replace several models at once, one for each entry in parts. With parts
// empty it names no model to swap.
struct ClothConfig {
    struct ClothingPart {
        std::string bodyPartName; // the body part whose model is swapped
        TemplateRef model;

        template <class V>
        void Fields(V& v) {
            v("bodyPartName", bodyPartName);
            v("model", model);
        }
    };

    ClothType clothType = ClothType::Headwear;
    std::vector<ClothingPart> parts;

    // The quoted keys are the names the content uses. A member can be renamed freely, but a
    // changed key no longer matches existing assets.
    template <class V>
    void Fields(V& v) {
        v("clothType", clothType);
        v("parts", parts);
    }
};

enum class ClothesCategory : int { Head = 0, Body = 1, Legs = 2 };

// What the inventory needs to list a garment. It holds no models and no link to a ClothConfig, so
// the two records have to be matched elsewhere.
struct ClothesConfig {
    ClothesCategory category = ClothesCategory::Head;
    // Left out of an asset, level and price are both 0.
    int requiredLevel = 0;
    int price = 0;
    SpriteRef sprite;
    std::string title;

    template <class V>
    void Fields(V& v) {
        v("category", category);
        v("requiredLevel", requiredLevel);
        v("price", price);
        v("sprite", sprite);
        v("title", title);
    }
};

} // namespace Kestrine

// Pairs each value with its text name. A type added to the enum needs a row here too, or it has no
// name.
template <>
struct Host::EnumNames<Kestrine::ClothType> {
    using E = Kestrine::ClothType;
    static constexpr Host::EnumName<E> Values[] = {{E::Headwear, "Headwear"},
                                                   {E::Facewear, "Facewear"},
                                                   {E::HeadSwap, "HeadSwap"},
                                                   {E::UpperBody, "UpperBody"},
                                                   {E::UpperBodyAccessories, "UpperBodyAccessories"},
                                                   {E::LowerBody, "LowerBody"},
                                                   {E::Footwear, "Footwear"},
                                                   {E::Handwear, "Handwear"},
                                                   {E::SpecialItems, "SpecialItems"}};
};

// Has to cover ClothesCategory in full, for the same reason as the table above.
template <>
struct Host::EnumNames<Kestrine::ClothesCategory> {
    using E = Kestrine::ClothesCategory;
    static constexpr Host::EnumName<E> Values[] = {{E::Head, "Head"}, {E::Body, "Body"}, {E::Legs, "Legs"}};
};
