/*
 * Checks a formatter that replaces numbered items such as {0:F1} with arguments, independent of
 * the machine's locale. One table covers items that render; the other covers malformed ones, which
 * must come out unchanged and be logged rather than throw.
 */
#include "core/utils/CompositeFormat.h"

#include "host/log/Log.h"

#include <gtest/gtest.h>

using namespace Kestrine;

namespace {

TEST(CompositeFormatTest, ItemsRenderInvariantly) {
    struct Row {
        std::string got, expected;
    };
    // Ties round away from zero, so 0.25 with one decimal gives 0.3. F without a digit count means
    // two decimals, N groups thousands, and doubled braces stand for a literal one.
    const Row rows[] = {
        {CompositeFormat("Level {0}", {3}), "Level 3"},
        {CompositeFormat("{0:F0}/{1:F0}", {35.4f, 50.0f}), "35/50"},
        {CompositeFormat("{0:F0}", {36.5f}), "37"}, // halves away from zero
        {CompositeFormat("{0:F0}", {-36.5f}), "-37"},
        {CompositeFormat("{0:F0}", {-0.4f}), "0"}, // no negative zero
        {CompositeFormat("{0:F1}", {0.25}), "0.3"},
        {CompositeFormat("{0:F}", {2.0}), "2.00"},
        {CompositeFormat("{0:N0}", {1234567}), "1,234,567"},
        {CompositeFormat("{0:N1}", {-1234.56}), "-1,234.6"},
        {CompositeFormat("{0:0.0}", {2.25}), "2.3"},
        {CompositeFormat("{0}", {0.1f}), "0.1"}, // a float's shortest form, not the double's
        {CompositeFormat("{0}", {0.1}), "0.1"},
        {CompositeFormat("{1} {0}", {"a", "b"}), "b a"},
        {CompositeFormat("{0} lvl", {5}), "5 lvl"},
        {CompositeFormat("{{{0}}}", {7}), "{7}"},
        {CompositeFormat("{0}/{1}", {12, 100}), "12/100"},
    };
    for (const Row& row : rows) EXPECT_EQ(row.got, row.expected);
}

TEST(CompositeFormatTest, BadItemsAreLoggedAndShownAsWritten) {
    struct Row {
        const char* format;
        const char* expected;
    };
    // Only argument 0 exists, so {1} is out of range; the others have a bad index, an unknown
    // format, a missing brace or no index.
    const Row rows[] = {
        {"Level {1}", "Level {1}"}, // past the arguments
        {"Level {x}", "Level {x}"}, {"Level {0:Q}", "Level {0:Q}"}, {"Level {0", "Level {0"}, {"{}", "{}"},
    };
    for (const Row& row : rows) {
        // A new capture for each row keeps the error count to that row alone.
        Host::LogCapture log;
        EXPECT_EQ(CompositeFormat(row.format, {3}), row.expected) << row.format;
        EXPECT_EQ(log.Count(Host::LogLevel::Error), 1) << row.format;
    }
}

} // namespace
