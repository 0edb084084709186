/*
 * Reads event, state and switch references from JSON and checks which of them are valid
 * afterwards. ReadFields visits the members that Sounds lists in Fields, and Context collects the
 * warnings raised on the way.
 */
#include "host/audio/AudioReferences.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Host;

namespace {

// FindObject can return null because none of these fields refers to a scene object.
class Context : public FieldReadContext {
public:
    SceneObject* FindObject(std::string_view) override { return nullptr; }
    void Warn(const std::string& message) override { warnings.push_back(message); }
    std::vector<std::string> warnings;
};

struct Sounds {
    EventReference click;
    StateReference enter;
    SwitchReference gun;
    template <class V>
    void Fields(V& v) {
        v("click", click);
        v("enter", enter);
        v("gun", gun);
    }
};

TEST(AudioReferences, ReadByNameOrIdAndAreValidWhenNoIdIsZero) {
    Context context;
    Sounds sounds;
    // Names and numbers may be mixed within one reference: the state is given as 1234 while its
    // group is a name to be hashed.
    ReadFields(Json::parse(R"({"click": "UI_Button_Click",
        "enter": {"group": "st_ambience_location", "state": 1234},
        "gun": {"group": "sw_gun_type", "switch": "gun_type_ak47"}})"),
               sounds, context);
    EXPECT_TRUE(context.warnings.empty());
    EXPECT_EQ(sounds.click.id, 0x63366687u);
    EXPECT_EQ(sounds.enter, StateReference(AudioId("st_ambience_location"), 1234));
    EXPECT_EQ(sounds.gun, SwitchReference("sw_gun_type", "gun_type_ak47"));
    EXPECT_TRUE(sounds.click.IsValid() && sounds.enter.IsValid() && sounds.gun.IsValid());

    // One zero id is enough to make a pair invalid, whichever half it is.
    EXPECT_FALSE(EventReference().IsValid());
    EXPECT_FALSE(StateReference(AudioId("st_game_view"), 0).IsValid());
    EXPECT_FALSE(SwitchReference(0, AudioId("gun_type_bat")).IsValid());
}

TEST(AudioReferences, BadContentWarnsAndLeavesTheReferenceUnset) {
    const char* bad[] = {
        R"({"click": -1})",
        R"({"click": 4294967296})",
        R"({"click": true})",
        R"({"enter": "st_game_view"})",
        R"({"enter": {"group": "st_game_view"}})",
        R"({"gun": {"group": "sw_gun_type", "state": "gun_type_bat"}})",
    };
    // Each text has a single fault and gets a fresh context, so exactly one warning is due.
    // 4294967296 is one more than 32 bits can hold.
    for (const char* text : bad) {
        Context context;
        Sounds sounds;
        ReadFields(Json::parse(text), sounds, context);
        EXPECT_EQ(context.warnings.size(), 1u) << text;
        EXPECT_FALSE(sounds.click.IsValid() || sounds.enter.IsValid() || sounds.gun.IsValid()) << text;
    }
    Context context;
    Sounds sounds;
    // Null means not set, which is no fault and gives no warning.
    ReadFields(Json::parse(R"({"click": null, "enter": null})"), sounds, context);
    EXPECT_TRUE(context.warnings.empty());
}

} // namespace
