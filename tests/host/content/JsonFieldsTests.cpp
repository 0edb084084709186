/*
 * Checks how JSON members are read into a struct that lists its fields through a Fields method.
 * The struct starts with its defaults, ReadFields overwrites the members it can read, and problems
 * go as lines of text to the context, which here gathers them for comparison. A bad member costs a
 * warning, not an exception, and keeps the value it had. Unknown members already reported through
 * a context are not reported again, so an independent read needs a new one.
 */
#include "host/content/JsonFields.h"

#include "host/log/Log.h"

#include <gtest/gtest.h>

using namespace Host;

namespace {

enum class Fraction { Undefined = 0, Player = 1, Police = 10 };

struct Range {
    float min = 0.0f;
    float max = 1.0f;
    // The visitor gets each name with a reference to the member, so a reader can write straight
    // through it; a member not listed here is unknown to the reader.
    template <class V>
    void Fields(V& v) {
        v("min", min);
        v("max", max);
    }
};

// Holds the kinds of member that the tests read. Most defaults differ from zero, so a kept default
// can be told from a value that was reset.
struct Record {
    int count = 3;
    uint8_t small = 7;
    float speed = 1.5f;
    bool flag = false;
    std::string label = "default";
    Fraction fraction = Fraction::Player;
    Vector3 offset{1, 2, 3};
    Quaternion rotation = MakeQuaternion(0, 1, 0, 0);
    Color tint{1, 1, 1, 1};
    std::vector<int> numbers{9};
    std::optional<float> limit;
    Range range;
    std::vector<Range> ranges;
    TemplateRef prefab;

    template <class V>
    void Fields(V& v) {
        v("count", count);
        v("small", small);
        v("speed", speed);
        v("flag", flag);
        v("label", label);
        v("fraction", fraction);
        v("offset", offset);
        v("rotation", rotation);
        v("tint", tint);
        v("numbers", numbers);
        v("limit", limit);
        v("range", range);
        v("ranges", ranges);
        v("prefab", prefab);
    }
};

// Stores warnings instead of logging them. The object lookup can stay empty because Record has no
// object handles.
class WarnContext : public FieldReadContext {
public:
    SceneObject* FindObject(std::string_view) override { return nullptr; }
    void Warn(const std::string& message) override { warnings.push_back(message); }
    std::vector<std::string> warnings;
};

// The record is new on each call, but the context belongs to the caller, so warnings and the
// memory of reported members carry over between calls that share it.
Record Read(const char* text, WarnContext& context) {
    Record record;
    ReadFields(Json::parse(text), record, context);
    return record;
}

} // namespace

// A specialisation must be declared in a namespace that encloses Host, which the unnamed one above
// does not.
template <>
struct Host::EnumNames<Fraction> {
    static constexpr EnumName<Fraction> Values[] = {
        {Fraction::Undefined, "Undefined"}, {Fraction::Player, "Player"}, {Fraction::Police, "Police"}};
};

TEST(JsonFields, MissingKeepsDefaultsAndUnknownIsIgnoredWithAWordOncePerFile) {
    WarnContext context;
    const Record record = Read(
        R"({"speed": 4, "somethingElse": [1, 2], "label": "x", "range": {"mni": 2}, "ranges": [{"mni": 1}, {"mni": 3}]})",
        context);
    EXPECT_FLOAT_EQ(record.speed, 4.0f);
    EXPECT_EQ(record.label, "x");
    EXPECT_EQ(record.count, 3);
    EXPECT_EQ(record.fraction, Fraction::Player);
    EXPECT_EQ(record.offset, Vector3(1, 2, 3));
    EXPECT_EQ(record.numbers, std::vector<int>{9});
    // Paths name the member in full, with the index for arrays, so the same typo in two items
    // counts as two different ones.
    const std::vector<std::string> expected = {
        "unknown member 'range.mni' ignored", "unknown member 'ranges[0].mni' ignored",
        "unknown member 'ranges[1].mni' ignored", "unknown member 'somethingElse' ignored"};
    EXPECT_EQ(context.warnings, expected);
    Read(R"({"somethingElse": 1})", context); // the same file again: said already
    EXPECT_EQ(context.warnings.size(), expected.size());
}

TEST(JsonFields, EveryKindReads) {
    WarnContext context;
    const Record record = Read(R"({
        "count": 12, "small": 200, "flag": true, "fraction": "Police",
        "offset": {"y": 5}, "rotation": [0, 0, 0, 0], "tint": "#FF000080",
        "numbers": [1, 2, 3], "limit": 2.5, "range": {"max": 9},
        "ranges": [{"min": 1}, {"max": 4}], "prefab": "Cars/Police"})",
                               context);
    EXPECT_EQ(record.count, 12);
    EXPECT_EQ(record.small, 200);
    EXPECT_TRUE(record.flag);
    EXPECT_EQ(record.fraction, Fraction::Police);
    EXPECT_EQ(record.offset, Vector3(1, 5, 3)); // a missing part keeps its value
    EXPECT_FLOAT_EQ(record.rotation.w, 1.0f);   // zero quaternion reads as identity
    EXPECT_NEAR(record.tint.r, 1.0f, 1e-6f);
    // The colour text ends in alpha 80 hex, which is 128 of 255.
    EXPECT_NEAR(record.tint.a, 128.0f / 255.0f, 1e-6f);
    EXPECT_EQ(record.numbers, (std::vector<int>{1, 2, 3}));
    ASSERT_TRUE(record.limit);
    EXPECT_FLOAT_EQ(*record.limit, 2.5f);
    EXPECT_FLOAT_EQ(record.range.min, 0.0f);
    EXPECT_FLOAT_EQ(record.range.max, 9.0f);
    ASSERT_EQ(record.ranges.size(), 2u);
    EXPECT_FLOAT_EQ(record.ranges[0].min, 1.0f);
    EXPECT_FLOAT_EQ(record.ranges[1].max, 4.0f);
    EXPECT_EQ(record.prefab.path, "Cars/Police");
    EXPECT_TRUE(context.warnings.empty());

    // The same kinds in their other spellings: an enumeration by number, a rotation by named
    // parts.
    const Record numbered =
        Read(R"({"fraction": 10, "rotation": {"x": 0, "y": 0.7071068, "z": 0, "w": 0.7071068}})", context);
    EXPECT_EQ(numbered.fraction, Fraction::Police);
    EXPECT_NEAR(numbered.rotation.y, 0.7071068f, 1e-6f);
}

TEST(JsonFields, BadMembersWarnAndKeepTheirValue) {
    struct Case {
        const char* json;
        const char* warning;
    };
    // Each row holds a single fault, which must give exactly one warning. The text is searched for
    // rather than compared, so the message may say more.
    const Case cases[] = {
        {R"({"count": "many"})", "member 'count': expected a number"},
        {R"({"count": 1.5})", "member 'count': expected a whole number"},
        {R"({"small": 300})", "member 'small': number out of range"},
        {R"({"small": -1})", "member 'small': number out of range"},
        {R"({"flag": 1})", "member 'flag': expected true or false"},
        {R"({"fraction": "Martians"})", "member 'fraction': unknown value \"Martians\""},
        {R"({"offset": [1, 2]})", "member 'offset': expected 3 numbers"},
        {R"({"numbers": 5})", "member 'numbers': expected an array"},
        {R"({"range": {"min": "low"}})", "member 'range.min': expected a number"},
        {R"({"prefab": "../../etc/passwd"})", "member 'prefab': bad resource path"},
        {R"({"tint": "#12"})", "member 'tint': expected \"#RRGGBB\""},
        // Values that were taken without a word.
        {R"({"speed": 1e300})", "member 'speed': number 1e+300 out of range"}, // infinite as a float
        {R"({"offset": [0, 1e300, 0]})", "member 'offset': number 1e+300 out of range"},
        {R"({"offset": {"x": -1e39}})", "member 'offset': 'x': number -1e+39 out of range"},
        {R"({"fraction": 99})", "member 'fraction': 99 is not a value of this enumeration"},
        {R"({"fraction": 1099511627776})", "member 'fraction': number out of range"},
    };
    for (const Case& c : cases) {
        WarnContext context;
        const Record record = Read(c.json, context);
        ASSERT_EQ(context.warnings.size(), 1u) << c.json;
        EXPECT_NE(context.warnings[0].find(c.warning), std::string::npos) << context.warnings[0];
        // Untouched defaults to compare with: a rejected value must not leave a partial change, as
        // [1, 2] could for the offset.
        const Record defaults;
        EXPECT_EQ(record.count, defaults.count);
        EXPECT_EQ(record.small, defaults.small);
        EXPECT_EQ(record.fraction, defaults.fraction);
        EXPECT_EQ(record.offset, defaults.offset);
        EXPECT_EQ(record.speed, defaults.speed);
        EXPECT_EQ(record.prefab.path, "");
    }
    // One bad item of an array is reported; the others are kept.
    WarnContext context;
    const Record record = Read(R"({"numbers": [1, "two", 3]})", context);
    // The bad item keeps its place as 0, so later items do not shift.
    EXPECT_EQ(record.numbers, (std::vector<int>{1, 0, 3}));
    ASSERT_EQ(context.warnings.size(), 1u);
    EXPECT_NE(context.warnings[0].find("numbers[1]"), std::string::npos);
}
