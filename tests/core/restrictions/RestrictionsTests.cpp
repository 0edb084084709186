/*
 * Checks how restriction lists are judged against the player's level. RestrictionsProcessor picks
 * a processor by the exact class of each definition, and a list passes when every entry does. The
 * processors read the level through PlayerService from a save record that the tests change, and
 * the effective level is the saved one plus 1.
 */
#include "core/data/PlayerService.h"
#include "core/restrictions/PlayerLevelRestriction.h"
#include "core/restrictions/RestrictionsProcessor.h"

#include <gtest/gtest.h>

namespace {

using namespace Kestrine;

// No processor is registered for this class, and a definition without one fails.
struct AlwaysFails : IRestrictionDef {};
// The lookup doesn't fall back to the base class, so the processor of PlayerLevelRestriction is
// not used for it.
struct DerivedLevel : PlayerLevelRestriction {};

std::shared_ptr<const IRestrictionDef> Level(int level) {
    auto restriction = std::make_shared<PlayerLevelRestriction>();
    restriction->level = level;
    return restriction;
}

// A maximum of 0 or below means no upper limit.
std::shared_ptr<const IRestrictionDef> Range(int minLevel, int maxLevel) {
    auto restriction = std::make_shared<PlayerLevelRangeRestriction>();
    restriction->minLevel = minLevel;
    restriction->maxLevel = maxLevel;
    return restriction;
}

// Member order matters: the service is built on the record and the processors on the service.
class RestrictionsTest : public testing::Test {
protected:
    RestrictionsTest() : _service(_record) {
        // Passed as factories, which Initialize below uses to enter the processors.
        _processor.SetInitialProcessors({
            [this] { return std::make_shared<PlayerLevelRangeRestriction::Processor>(_service); },
            [this] { return std::make_shared<PlayerLevelRestriction::Processor>(_service); },
        });
        _processor.Initialize();
    }
    // Writes to the record beneath the service, so processors built earlier see the new level.
    void SetSavedLevel(int level) { _record.Data().level = level; }

    PlayerSaveData _record;
    PlayerService _service;
    RestrictionsProcessor _processor;
};

TEST_F(RestrictionsTest, ListsPassOnlyWhenEveryEntryPasses) {
    struct Case {
        const char* name;
        int savedLevel;
        RestrictionList list;
        bool passes;
    };
    // The second column is the saved level, one below the effective one: 3 counts as 4 and fits
    // 2..4, while 4 counts as 5 and doesn't.
    const Case cases[] = {
        {"empty list", 0, {}, true},
        {"fresh record, level 0", 0, {Level(0)}, true},
        {"fresh record, level 1", 0, {Level(1)}, true},
        {"fresh record, level 2", 0, {Level(2)}, false},
        {"null entry passes", 0, {nullptr, Level(1)}, true},
        {"class without processor fails", 5, {Level(1), std::make_shared<AlwaysFails>()}, false},
        {"derived class does not match", 5, {std::make_shared<DerivedLevel>()}, false},
        {"range 2..unbounded below", 0, {Range(2, 0)}, false},
        {"range 2..unbounded at 2", 1, {Range(2, 0)}, true},
        {"range 2..unbounded far above", 40, {Range(2, -1)}, true},
        {"range 2..4 at 4", 3, {Range(2, 4)}, true},
        {"range 2..4 at 5", 4, {Range(2, 4)}, false},
        {"one failing entry fails the list", 3, {Range(2, 4), Level(9)}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetSavedLevel(c.savedLevel);
        EXPECT_EQ(_processor.IsPasses(&c.list), c.passes);
    }
    // A null list passes like an empty one. The cast selects the list overload, which a bare
    // nullptr can't do.
    EXPECT_TRUE(_processor.IsPasses(static_cast<const RestrictionList*>(nullptr)));
}

TEST_F(RestrictionsTest, FirstProcessorOfAClassStaysAndRemovalDropsIt) {
    // Refuses everything, so a pass shows that another processor answered.
    struct Fixed : RestrictionProcessor<PlayerLevelRestriction> {
        using RestrictionProcessor::IsPasses;
        bool IsPasses(const PlayerLevelRestriction&) const override { return false; }
    };
    _processor.AddProcessor(std::make_shared<Fixed>());
    EXPECT_TRUE(_processor.IsPasses(Level(1).get())); // the level processor entered first stays
    // The key is the definition's class, not the processor's.
    _processor.RemoveProcessor(typeid(PlayerLevelRestriction));
    EXPECT_FALSE(_processor.IsPasses(Level(1).get()));
    _processor.AddProcessor(std::make_shared<Fixed>());
    EXPECT_FALSE(_processor.IsPasses(Level(0).get()));
}

TEST(RestrictionProcessor, RejectsDuplicatesAndForeignDefinitions) {
    PlayerSaveData record;
    PlayerService service(record);
    const auto level = std::make_shared<PlayerLevelRestriction::Processor>(service);
    // The constructor throws on a second processor for a class, where AddProcessor quietly keeps
    // the first.
    EXPECT_THROW(RestrictionsProcessor({level, std::make_shared<PlayerLevelRestriction::Processor>(service)}),
                 std::invalid_argument);
    const IRestrictionProcessor& untyped = *level;
    // The untyped call casts the definition to the processor's own class by reference, so a
    // foreign one throws instead of failing the check.
    EXPECT_THROW(untyped.IsPasses(PlayerLevelRangeRestriction{}), std::bad_cast);
}

} // namespace
