// The state of a resource reception point, as saved with the player's record.
// The reception point's component names this type as its State.
#pragma once

#include "core/data/JsonRecord.h"

namespace Kestrine {

enum class ResourceReceptionState : int { Normal = 0, ReceptionInProgress = 1, RewardReady = 2, RewardTaken = 3 };

template <>
struct EnumNames<ResourceReceptionState> {
    static constexpr EnumName<ResourceReceptionState> Values[] = {
        {ResourceReceptionState::Normal, "Normal"},
        {ResourceReceptionState::ReceptionInProgress, "ReceptionInProgress"},
        {ResourceReceptionState::RewardReady, "RewardReady"},
        {ResourceReceptionState::RewardTaken, "RewardTaken"},
    };
};

} // namespace Kestrine
