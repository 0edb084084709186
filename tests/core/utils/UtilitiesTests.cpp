/*
 * Checks the small helpers that need no scene: vector edits and lookups, UTF-16 byte conversion,
 * delays, a dictionary with several values per key, attributes attached to enum values, guarded
 * callbacks and a lazily made single instance. The attribute tests rest on two compile-time tables
 * declared at the top, which the lookup helpers find by enum type and attribute type. The tests
 * share no mutable state, and random picks are scripted so that their results are fixed.
 */
#include "core/config/GunConfig.h"
#include "core/utils/ArrayExtensions.h"
#include "core/utils/EnumExtensions.h"
#include "core/utils/Extensions.h"
#include "core/utils/MultiDictionary.h"
#include "core/utils/Singletone.h"
#include "core/utils/TextBytes.h"
#include "core/utils/TimeHelper.h"
#include "host/random/ScriptedRandom.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

using namespace Kestrine;

// Unnamed is left out of both tables below, so it stands for a value that has no attribute.
enum class Placement { Resurrect, Unnamed };

} // namespace

// The specialisation belongs to a template in Kestrine, so it can't be written inside the unnamed
// namespace, which is closed here and reopened afterwards. It must also come before the first
// lookup that uses it.
template <>
struct Kestrine::EnumAttributes<Placement, Kestrine::EnumStringValue> {
    static constexpr EnumAttribute<Placement, EnumStringValue> Values[] = {
        {Placement::Resurrect, {"ad_rewarded_resurrect"}}};
};

namespace {
// An attribute type made up for the tests, to show that lookups work with a type other than the
// string one.
struct Rewarded {
    int coins;
};
} // namespace

template <>
struct Kestrine::EnumAttributes<Placement, Rewarded> {
    static constexpr EnumAttribute<Placement, Rewarded> Values[] = {{Placement::Resurrect, {50}}};
};

namespace {

TEST(ArrayExtensions, AddRemoveAndLookups) {
    const std::vector<int> values{1, 2, 1, 3};
    // An index of -1 appends. An index equal to the size, 4 here, does the same, and 5 is the
    // first one refused.
    EXPECT_EQ(ArrayExtensions::Add(values, 9, -1), (std::vector<int>{1, 2, 1, 3, 9}));
    EXPECT_EQ(ArrayExtensions::Add(values, 9, 0), (std::vector<int>{9, 1, 2, 1, 3}));
    EXPECT_EQ(ArrayExtensions::Add(values, 9, 4), (std::vector<int>{1, 2, 1, 3, 9}));
    EXPECT_THROW(ArrayExtensions::Add(values, 9, 5), std::out_of_range);
    // Removes the first match and leaves the later 1 in place.
    EXPECT_EQ(ArrayExtensions::Remove(values, 1), (std::vector<int>{2, 1, 3}));
    std::vector<int> storage;
    // With nothing to remove, the result refers to the input and no copy is made. Callers of this
    // form must therefore keep both the input and the storage alive while they use the result.
    EXPECT_EQ(&ArrayExtensions::Remove(values, 7, storage), &values); // the very same array
    EXPECT_EQ(ArrayExtensions::RemoveAt(values, 3), (std::vector<int>{1, 2, 1}));
    EXPECT_THROW(ArrayExtensions::RemoveAt(values, 4), std::out_of_range);
    EXPECT_TRUE(ArrayExtensions::Contains(values, 3));
    int nullIndex = 0;
    int a = 0;
    // Reports the index of the first null, and -1 when there is none, so an old index is not left
    // behind.
    EXPECT_TRUE(ArrayExtensions::IsAnyNullInside(std::vector<int*>{&a, nullptr, nullptr}, nullIndex));
    EXPECT_EQ(nullIndex, 1);
    EXPECT_FALSE(ArrayExtensions::IsAnyNullInside(std::vector<int*>{&a}, nullIndex));
    EXPECT_EQ(nullIndex, -1);
    EXPECT_TRUE(ArrayExtensions::IsNullOrEmpty<int>(nullptr));
    Host::ScriptedRandom random;
    // Index 1 picks 2. The 9 is held to the last index, 3, which picks 3; wrapping round to 1
    // would have picked 2. The -5 is held at the low end. The loop below then draws with the
    // script used up.
    random.QueueInts({1, 9, -5});
    EXPECT_EQ(ArrayExtensions::GetRandom(values, random), 2);
    EXPECT_EQ(ArrayExtensions::GetRandom(values, random), 3); // the index stays in range
    EXPECT_EQ(ArrayExtensions::GetRandom(values, random), 1);
    for (int i = 0; i < 20; ++i)
        EXPECT_TRUE(ArrayExtensions::Contains(values, ArrayExtensions::GetRandom(values, random)));
}

TEST(TextBytes, Utf16LittleEndianRoundTrip) {
    EXPECT_EQ(TextBytes::GetBytes("ab"), (std::vector<std::uint8_t>{0x61, 0x00, 0x62, 0x00}));
    EXPECT_EQ(TextBytes::GetString({0x61, 0x00, 0x62, 0x00}), "ab");
    const std::string text = "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"; // é € and an emoji (a surrogate pair)
    const auto bytes = TextBytes::GetBytes(text);
    // Four UTF-16 units of two bytes: one for each of the first two characters and two for the
    // surrogate pair.
    EXPECT_EQ(bytes.size(), 8u);
    EXPECT_EQ(TextBytes::GetString(bytes), text);
    EXPECT_EQ(TextBytes::GetString({0x00, 0xD8, 0x61}), "\xEF\xBF\xBD"); // lone surrogate, odd byte dropped
    // A byte that can't occur in UTF-8 becomes the replacement character U+FFFD, stored low byte
    // first.
    EXPECT_EQ(TextBytes::GetBytes("\xFF"), (std::vector<std::uint8_t>{0xFD, 0xFF}));
}

TEST(SmallUtilities, DelaysDictionariesEnumsAndSingletons) {
    // The comparison is strict: at exactly 1.0 + 2.0 the delay has not passed yet.
    EXPECT_FALSE(TimeHelper::IsDelayPassed(1.0, 2.0, 3.0));
    EXPECT_TRUE(TimeHelper::IsDelayPassed(1.0, 2.0, 3.0001));
    EXPECT_GT(TimeHelper::CurrentTimeTotalSeconds(), 1.6e9);

    MultiDictionary<std::string, int> bindings;
    bindings.Add("door", 1);
    bindings.Add("door", 2);
    EXPECT_EQ(*bindings.Get("door"), (std::vector<int>{1, 2}));
    EXPECT_EQ(bindings.Get("car"), nullptr);
    EXPECT_TRUE(bindings.ContainsKey("door"));
    // Also shows that asking for the absent "car" above did not add it as a key.
    EXPECT_EQ(bindings.Keys(), std::vector<std::string>{"door"});

    EXPECT_STREQ(EnumExtensions::GetStringValue(Placement::Resurrect), "ad_rewarded_resurrect");
    EXPECT_EQ(EnumExtensions::GetStringValue(Placement::Unnamed), nullptr);
    EXPECT_TRUE(Extensions::HaveAttribute<Rewarded>(Placement::Resurrect));
    EXPECT_FALSE(Extensions::HaveAttribute<Rewarded>(Placement::Unnamed));
    EXPECT_FALSE(Extensions::HaveAttribute<Rewarded>(GunCategory::Cold)); // a type without the attribute
    ASSERT_NE(Extensions::GetAttributeFromEnumValue<Rewarded>(Placement::Resurrect), nullptr);
    EXPECT_EQ(Extensions::GetAttributeFromEnumValue<Rewarded>(Placement::Resurrect)->coins, 50);
    EXPECT_EQ(Extensions::GetAttributeFromEnumValue<EnumStringValue>(Placement::Unnamed), nullptr);

    int called = 0;
    std::function<void()> none;
    // Calling an empty std::function directly would throw std::bad_function_call; here it is
    // skipped. The two filled ones add 1 and 3 * 4, which makes the 13 below.
    Extensions::InvokeSafely(none);
    Extensions::InvokeSafely(std::function<void()>([&] { ++called; }));
    Extensions::InvokeSafely(std::function<void(int, int)>([&](int a, int b) { called += a * b; }), 3, 4);
    std::function<void(int)> noneWithArgument;
    Extensions::InvokeSafely(noneWithArgument, 1);
    EXPECT_EQ(called, 13);

    // Local to this test, so no other test can have created its instance. The first check must
    // come before Instance, which creates the object and keeps it for later calls.
    struct Counter {
        int value = 5;
    };
    EXPECT_FALSE(Singletone<Counter>::IsInstanceExists());
    Singletone<Counter>::Instance().value = 6;
    EXPECT_EQ(Singletone<Counter>::Instance().value, 6);
    EXPECT_TRUE(Singletone<Counter>::IsInstanceExists());
}

} // namespace
