/*
 * Maps each ad placement to the fixed string the ad kit knows; the strings are literals, so
 * callers may keep the pointer and must not free it.
 */
#include "core/ads/AdPlacement.h"

namespace Kestrine {

const char* PlacementName(EAdPlacement placement) {
    switch (placement) {
    case EAdPlacement::RewardedRobBoost:
        return "ad_rewarded_rob_boost";
    case EAdPlacement::RewardedPayPolice:
        return "ad_rewarded_pay_police";
    case EAdPlacement::RewardedRefillAmmo:
        return "ad_rewarded_refill_ammo";
    case EAdPlacement::RewardedCarReceptionBoost:
        return "ad_rewarded_car_reception_boost";
    case EAdPlacement::RewardedSkipQuest:
        return "ad_rewarded_skip_quest";
    case EAdPlacement::RewardedResourceReceptionBoost:
        return "ad_rewarded_resource_reception_boost";
    case EAdPlacement::RewardedHouseRestore:
        return "ad_rewarded_house_restore";
    case EAdPlacement::RewardedResurrect:
        return "ad_rewarded_resurrect";
    case EAdPlacement::InterstitialQuestDone:
        return "ad_interstitial_quest_done";
    case EAdPlacement::InterstitialQuestFailed:
        return "ad_interstitial_quest_failed";
    case EAdPlacement::InterstitialPlayerDied:
        // The string says character where the enumerator says Player, so these names can't be
        // built from the enumerators.
        return "ad_interstitial_character_died";
    case EAdPlacement::InterstitialByTime:
        return "ad_interstitial_by_time";
    // There is no default case: a value such as 13, cast from a number, matches nothing and also
    // reaches the empty string.
    case EAdPlacement::None:
        break;
    }
    return "";
}

} // namespace Kestrine
