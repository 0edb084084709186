/*
 * Checks how player records are read from JSON text and written back. The table test reads each
 * text into a new record and compares the complete rewritten text, so one string covers values,
 * defaults, member order and number format. Rows without an expected text have to throw. The other
 * tests cover what a row cannot show: the member path in an error, the warning for an enumeration
 * number without a name, and the writing of such a number.
 */
#include "core/data/PlayerSaveData.h"
#include "host/log/Log.h"

#include <gtest/gtest.h>

namespace {

using Kestrine::PlayerGameData;

// The match is exact, so adding, renaming or reordering a field of the record changes the expected
// text of each row that has one.
struct JsonCase {
    const char* name;
    const char* stored;
    const char* expected; // the record written back after reading, or nullptr for an error
};

// The record as constructed: the two nullable members are written as null, but an empty map is
// written as {}.
constexpr const char* Fresh =
    R"({"lastCar":null,"level":0,"exp":0,"ownedSafeHouses":null,"ResourceReceptionPointStates":{}})";

// An int accepts 4.0 and is written as 4, while 4.5 is an error and 4294967296, which is 2 to the
// power 32, does not fit. Floats go the other way: a health of 40 comes back as 40.0. Inside a
// nested object absent parts keep their constructed values, so a position with only x gets 0.0 for
// y and z, and a missing rotation becomes the identity with w at 1.0.
const JsonCase Cases[] = {
    {"empty object keeps every constructed value", "{}", Fresh},
    {"missing members keep their values", R"({"exp":7})",
     R"({"lastCar":null,"level":0,"exp":7,"ownedSafeHouses":null,"ResourceReceptionPointStates":{}})"},
    {"unknown members are ignored", R"({"level":2,"coins":5,"extra":{"a":[1,2]}})",
     R"({"lastCar":null,"level":2,"exp":0,"ownedSafeHouses":null,"ResourceReceptionPointStates":{}})"},
    {"enum by name", R"({"ResourceReceptionPointStates":{"p1":{"state":"RewardReady","rewardAmount":3}}})",
     R"({"lastCar":null,"level":0,"exp":0,"ownedSafeHouses":null,"ResourceReceptionPointStates":{"p1":{"rewardAmount":3,"timeStart":0,"state":"RewardReady"}}})"},
    {"enum by number is written back by name",
     R"({"ResourceReceptionPointStates":{"p1":{"state":3,"timeStart":638400000000000000}}})",
     R"({"lastCar":null,"level":0,"exp":0,"ownedSafeHouses":null,"ResourceReceptionPointStates":{"p1":{"rewardAmount":0,"timeStart":638400000000000000,"state":"RewardTaken"}}})"},
    {"enum name in another case", R"({"ResourceReceptionPointStates":{"p":{"state":"receptioninprogress"}}})",
     R"({"lastCar":null,"level":0,"exp":0,"ownedSafeHouses":null,"ResourceReceptionPointStates":{"p":{"rewardAmount":0,"timeStart":0,"state":"ReceptionInProgress"}}})"},
    {"unknown enum name", R"({"ResourceReceptionPointStates":{"p":{"state":"Stolen"}}})", nullptr},
    {"null for nullable members", R"({"lastCar":null,"ownedSafeHouses":null,"level":1})",
     R"({"lastCar":null,"level":1,"exp":0,"ownedSafeHouses":null,"ResourceReceptionPointStates":{}})"},
    {"null map reads as empty", R"({"ResourceReceptionPointStates":null})", Fresh},
    {"null for a number", R"({"level":null})", nullptr},
    {"string for a number", R"({"level":"3"})", nullptr},
    {"integral float for an int", R"({"level":4.0})",
     R"({"lastCar":null,"level":4,"exp":0,"ownedSafeHouses":null,"ResourceReceptionPointStates":{}})"},
    {"fraction for an int", R"({"level":4.5})", nullptr},
    {"int out of range", R"({"level":4294967296})", nullptr},
    {"vector and quaternion members, partly given",
     R"({"lastCar":{"prefabIndex":2,"position":{"x":1.5},"health":{"health":40,"maxHealth":100}},"ownedSafeHouses":["a","b"]})",
     R"({"lastCar":{"prefabIndex":2,"position":{"x":1.5,"y":0.0,"z":0.0},"rotation":{"x":0.0,"y":0.0,"z":0.0,"w":1.0},"health":{"maxHealth":100.0,"health":40.0,"immortal":false}},"level":0,"exp":0,"ownedSafeHouses":["a","b"],"ResourceReceptionPointStates":{}})"},
    {"array where an object belongs", R"({"lastCar":[1,2]})", nullptr},
    {"document that is not an object", R"([1,2,3])", nullptr},
    {"damaged text", R"({"level":3,"exp":)", nullptr},
};

TEST(JsonRecord, ReadsAndWritesByTheRecordRules) {
    for (const auto& c : Cases) {
        SCOPED_TRACE(c.name);
        // Built anew for each row, because reading keeps members the text does not name and a
        // shared record would carry values over.
        PlayerGameData data;
        if (!c.expected) {
            EXPECT_THROW(Kestrine::FromJsonText(c.stored, data), Kestrine::JsonRecordError);
            continue;
        }
        ASSERT_NO_THROW(Kestrine::FromJsonText(c.stored, data));
        EXPECT_EQ(Kestrine::ToJsonText(data), c.expected);
    }
}

TEST(JsonRecord, ErrorsNameTheMember) {
    PlayerGameData data;
    try {
        Kestrine::FromJsonText(R"({"ResourceReceptionPointStates":{"p1":{"rewardAmount":"x"}}})", data);
        // FAIL leaves the test, so the path is checked only when a JsonRecordError was thrown.
        FAIL() << "no error";
    } catch (const Kestrine::JsonRecordError& error) {
        // The path runs from the outermost member inwards and includes the map key p1, so the
        // faulty entry can be found among many.
        EXPECT_NE(std::string(error.what()).find("ResourceReceptionPointStates.p1.rewardAmount"), std::string::npos)
            << error.what();
    }
}

TEST(JsonRecord, AnEnumNumberWithoutAMemberReadsAsTheDefaultWithAWarning) {
    // A stored 99 used to become a state no code knows.
    PlayerGameData data;
    Host::LogCapture log;
    Kestrine::FromJsonText(R"({"ResourceReceptionPointStates":{"p1":{"state":99,"rewardAmount":4}}})", data);
    const auto& point = data.ResourceReceptionPointStates.at("p1");
    // Compared with a newly constructed point instead of a named state, so the check follows the
    // default if that changes.
    EXPECT_EQ(point.state, Kestrine::ResourceReceptionPointState().state);
    EXPECT_EQ(point.rewardAmount, 4); // the rest of the record loads
    EXPECT_TRUE(log.Contains("member 'ResourceReceptionPointStates.p1.state': 99 is not a value of the enumeration"))
        << log.Text();
}

TEST(JsonRecord, ValueWithoutMemberNameIsWrittenAsNumber) {
    Kestrine::ResourceReceptionPointState state;
    // A cast puts the unnamed 9 in place, since reading it from text would give the default
    // instead.
    state.state = static_cast<Kestrine::ResourceReceptionState>(9);
    EXPECT_EQ(Kestrine::ToJsonText(state), R"({"rewardAmount":0,"timeStart":0,"state":9})");
}

} // namespace
