/*
 * Checks a static service locator that stores pointers under the type named at registration. The
 * tests register stack objects, then look them up or run their initialisation, with a shared
 * journal recording the order of the calls. The locator's state outlives a test, so the fixture
 * empties it before and after each one.
 */
#include "core/runner/ServiceLocator.h"

#include <gtest/gtest.h>

using namespace Kestrine;

namespace {
struct IAds {
    virtual ~IAds() = default;
};
struct Ads : IAds, IInitializableService {
    std::vector<std::string>* journal = nullptr;
    void Initialize() override { journal->push_back("ads"); }
};
struct Quests : IInitializableService {
    std::vector<std::string>* journal = nullptr;
    void Initialize() override { journal->push_back("quests"); }
};
struct Plain {};
struct Failing : IInitializableService {
    void Initialize() override { throw std::runtime_error("fail"); }
};

struct Registry : ::testing::Test {
    void SetUp() override { ServiceLocator::Clear(); }
    void TearDown() override { ServiceLocator::Clear(); }
};
} // namespace

TEST_F(Registry, KeysAreTheRegisteredTypes) {
    Ads ads;
    ServiceLocator::Reg<IAds>(&ads);
    EXPECT_EQ(ServiceLocator::Get<IAds>(), &ads);
    // The key is the type given to Reg, not the object's own type, so the same object is not found
    // as Ads.
    EXPECT_THROW(ServiceLocator::Get<Ads>(), std::out_of_range);
    EXPECT_THROW(ServiceLocator::Reg<IAds>(&ads), std::logic_error);
    EXPECT_EQ(ServiceLocator::Get<IAds>(), &ads); // the first stays
}

TEST_F(Registry, NullRegistrationIsRegisteredButAbsent) {
    ServiceLocator::Reg<Plain>(nullptr);
    EXPECT_EQ(ServiceLocator::Get<Plain>(), nullptr);
    // A non-null start value shows that TryGet overwrites the pointer with null when it fails.
    Plain* found = reinterpret_cast<Plain*>(1);
    EXPECT_FALSE(ServiceLocator::TryGet(found));
    EXPECT_EQ(found, nullptr);
    Plain plain;
    // The null entry still occupies its key, so a real object cannot replace it.
    EXPECT_THROW(ServiceLocator::Reg<Plain>(&plain), std::logic_error);
}

TEST_F(Registry, InitializesInRegistrationOrderSkippingOthersAndStopsAtAFailure) {
    // A type of its own gives a key beside Quests; its absence from the journal shows that nothing
    // runs after the throw.
    struct Late : Quests {};
    std::vector<std::string> journal;
    Plain plain;
    Quests quests;
    Ads ads;
    Failing failing;
    Late late;
    quests.journal = ads.journal = late.journal = &journal;
    ServiceLocator::Reg<Plain>(&plain);
    ServiceLocator::Reg<Quests>(&quests);
    ServiceLocator::Reg<IAds>(&ads);
    ServiceLocator::Reg<Failing>(&failing);
    ServiceLocator::Reg<Late>(&late);
    EXPECT_THROW(ServiceLocator::InitializeServices(), std::runtime_error);
    EXPECT_EQ(journal, (std::vector<std::string>{"quests", "ads"}));

    ServiceLocator::Clear();
    Quests* found = nullptr;
    EXPECT_FALSE(ServiceLocator::TryGet(found));
    ServiceLocator::Reg<Quests>(&quests); // registration may begin anew
    EXPECT_TRUE(ServiceLocator::TryGet(found));
}
