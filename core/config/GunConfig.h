// One weapon: its class, unlock level, bullets, timings and ammunition.
#pragma once

#include "core/config/ConfigAssets.h"
#include "core/restrictions/PlayerLevelRestriction.h"
#include "host/math/Math.h"
#include "host/scene/Fields.h"

#include <string>

namespace Kestrine {

// Holds one weapon's tuning as a plain value struct, together with the two enums that class it. A
// templated visitor walks the fields and receives a text key and a reference for each, so a single
// list serves whatever visitor is passed in. The EnumNames specialisations at the end pair the
// enumerators with their text names. A value the visitor leaves alone keeps the default written
// beside its field.
enum class GunCategory : int { None = -1, Cold = 0, Light = 1, Defence = 2, Attack = 3, Heavy = 4 };
// The values are written out, so a new enumerator needs its own number here and a matching row in
// the EnumNames table below.
enum class GunAnimationType : int {
    EmptyHands = 0,
    MeleeWeapon = 1,
    OneHandGun = 2,
    TwoHandsGun = 3,
    HeavyTwoHandsGun = 4,
    RocketLauncher = 5
};

struct GunConfig {
    // None is -1, outside the 0 to 4 of the real classes, so code that uses the category as an
    // index must rule it out first.
    GunCategory category = GunCategory::None;
    PlayerLevelRestriction levelRestriction; // level 0: unlocked from the start
    SpriteRef sprite;
    std::string title;
    TemplateRef gunPrefab;
    bool rangeWeapon = true;
    float attackRadius = 1;
    float upTime = 1;
    float downTime = 1;
    float bulletImpulse = 10;
    float bulletLifetime = 3;
    float bulletDelay = 0.25f; // divided by PlayerService::playerWeaponSpeedMult
    float reloadTime = 3;
    // The two bounds are independent fields and both start at 1. A weapon that raises the minimum
    // to 5 must therefore set the maximum as well, or the range runs from 5 down to 1.
    int bulletDamageMin = 1;
    int bulletDamageMax = 1;
    int gunClipSize = 0;
    int gunAmmoSize = 0; // 0: unlimited reserve
    bool forceShowAmmo = false;
    GunAnimationType animationType = GunAnimationType::EmptyHands;
    int haptic = -1; // haptic preset; -1 none
    Host::Vector2 bulletSpread{0.0f};

    // The visitor gets non-const references, so it can fill the struct as well as read it. A new
    // member needs a line here too, or no visitor will see it.
    template <class V>
    void Fields(V& v) {
        v("category", category);
        v("levelRestriction", levelRestriction);
        v("sprite", sprite);
        v("title", title);
        v("gunPrefab", gunPrefab);
        v("rangeWeapon", rangeWeapon);
        v("attackRadius", attackRadius);
        v("upTime", upTime);
        v("downTime", downTime);
        v("bulletImpulse", bulletImpulse);
        v("bulletLifetime", bulletLifetime);
        v("bulletDelay", bulletDelay);
        v("reloadTime", reloadTime);
        v("bulletDamageMin", bulletDamageMin);
        v("bulletDamageMax", bulletDamageMax);
        v("gunClipSize", gunClipSize);
        v("gunAmmoSize", gunAmmoSize);
        v("forceShowAmmo", forceShowAmmo);
        v("animationType", animationType);
        v("haptic", haptic);
        v("bulletSpread", bulletSpread);
    }
};

} // namespace Kestrine

// C++ wants a specialisation declared before its first use for that type, so it stays in the
// header that defines the enum.
template <>
struct Host::EnumNames<Kestrine::GunCategory> {
    using E = Kestrine::GunCategory;
    static constexpr Host::EnumName<E> Values[] = {{E::None, "None"},       {E::Cold, "Cold"},     {E::Light, "Light"},
                                                   {E::Defence, "Defence"}, {E::Attack, "Attack"}, {E::Heavy, "Heavy"}};
};

template <>
struct Host::EnumNames<Kestrine::GunAnimationType> {
    using E = Kestrine::GunAnimationType;
    static constexpr Host::EnumName<E> Values[] = {{E::EmptyHands, "EmptyHands"},
                                                   {E::MeleeWeapon, "MeleeWeapon"},
                                                   {E::OneHandGun, "OneHandGun"},
                                                   {E::TwoHandsGun, "TwoHandsGun"},
                                                   {E::HeavyTwoHandsGun, "HeavyTwoHandsGun"},
                                                   {E::RocketLauncher, "RocketLauncher"}};
};
