// Every ad moment of the game and the placement name the kit knows it by.
#pragma once

#include "host/scene/Fields.h"

#include <cstdint>

namespace Kestrine {

enum class EAdPlacement : uint8_t {
    None = 0,
    RewardedRobBoost = 1,
    RewardedPayPolice = 2,
    RewardedRefillAmmo = 3,
    RewardedCarReceptionBoost = 4,
    RewardedSkipQuest = 5,
    RewardedResourceReceptionBoost = 6,
    RewardedHouseRestore = 7,
    RewardedResurrect = 8,
    InterstitialQuestDone = 9,
    InterstitialQuestFailed = 10,
    InterstitialPlayerDied = 11,
    InterstitialByTime = 12,
};

// The kit's name of a placement; "" for None or an unknown value, so the kit
// is never handed a null name.
const char* PlacementName(EAdPlacement placement);

enum class EAdViewResult : int32_t { Viewed = 0, Skipped = 1, Failed = 2 };

enum class EInterstitialsMode : uint8_t { Default = 0, ByTime = 1 };

} // namespace Kestrine

template <>
struct Host::EnumNames<Kestrine::EAdPlacement> {
    using P = Kestrine::EAdPlacement;
    static constexpr Host::EnumName<P> Values[] = {
        {P::None, "None"},
        {P::RewardedRobBoost, "RewardedRobBoost"},
        {P::RewardedPayPolice, "RewardedPayPolice"},
        {P::RewardedRefillAmmo, "RewardedRefillAmmo"},
        {P::RewardedCarReceptionBoost, "RewardedCarReceptionBoost"},
        {P::RewardedSkipQuest, "RewardedSkipQuest"},
        {P::RewardedResourceReceptionBoost, "RewardedResourceReceptionBoost"},
        {P::RewardedHouseRestore, "RewardedHouseRestore"},
        {P::RewardedResurrect, "RewardedResurrect"},
        {P::InterstitialQuestDone, "InterstitialQuestDone"},
        {P::InterstitialQuestFailed, "InterstitialQuestFailed"},
        {P::InterstitialPlayerDied, "InterstitialPlayerDied"},
        {P::InterstitialByTime, "InterstitialByTime"},
    };
};

template <>
struct Host::EnumNames<Kestrine::EInterstitialsMode> {
    using M = Kestrine::EInterstitialsMode;
    static constexpr Host::EnumName<M> Values[] = {{M::Default, "Default"}, {M::ByTime, "ByTime"}};
};
