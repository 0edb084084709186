// Level restrictions, in levels as the player sees them (saved level + 1).
#pragma once

#include "core/restrictions/RestrictionProcessor.h"

namespace Kestrine {

class PlayerService;

// Passes from `level` upward: a value of 5 is met from saved level 4 on, which is shown as 5.
struct PlayerLevelRestriction : IRestrictionDef {
    int level = 0; // the least level

    template <class V>
    void Fields(V& v) {
        v("level", level);
    }

    class Processor : public RestrictionProcessor<PlayerLevelRestriction> {
    public:
        // The service is held by reference and must outlive the processor.
        explicit Processor(const PlayerService& playerService) : _playerService(playerService) {}
        using RestrictionProcessor::IsPasses;
        // The using line above keeps the untyped overload visible, which this override would
        // otherwise hide.
        bool IsPasses(const PlayerLevelRestriction& restriction) const override;

    private:
        const PlayerService& _playerService;
    };
};

// Both bounds are inclusive. A positive maxLevel below minLevel, such as 10 to 5, lets no level
// pass.
struct PlayerLevelRangeRestriction : IRestrictionDef {
    int minLevel = 0;
    int maxLevel = 0; // 0 or less: no upper bound

    template <class V>
    void Fields(V& v) {
        v("minLevel", minLevel);
        v("maxLevel", maxLevel);
    }

    // Reports the range class as its RestrictionType, so it is entered separately from the
    // single-level processor.
    class Processor : public RestrictionProcessor<PlayerLevelRangeRestriction> {
    public:
        explicit Processor(const PlayerService& playerService) : _playerService(playerService) {}
        using RestrictionProcessor::IsPasses;
        bool IsPasses(const PlayerLevelRangeRestriction& restriction) const override;

    private:
        const PlayerService& _playerService;
    };
};

} // namespace Kestrine
