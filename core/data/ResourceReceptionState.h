// The state of a resource reception point, as saved with the player's record.
// The reception point's component names this type as its State.
#pragma once

#include "core/data/JsonRecord.h"

namespace Kestrine {

enum class ResourceReceptionState : int { Normal = 0, ReceptionInProgress = 1, RewardReady = 2, RewardTaken = 3 };

} // namespace Kestrine

template <>
struct Host::EnumNames<Kestrine::ResourceReceptionState> {
    static constexpr Host::EnumName<Kestrine::ResourceReceptionState> Values[] = {
        {Kestrine::ResourceReceptionState::Normal, "Normal"},
        {Kestrine::ResourceReceptionState::ReceptionInProgress, "ReceptionInProgress"},
        {Kestrine::ResourceReceptionState::RewardReady, "RewardReady"},
        {Kestrine::ResourceReceptionState::RewardTaken, "RewardTaken"},
    };
};
