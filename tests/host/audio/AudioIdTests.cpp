/*
 * Pins AudioId to fixed values at compile time and at run time, since a changed hash would break
 * the match with ids stored as numbers.
 */
#include "host/audio/AudioId.h"

#include <gtest/gtest.h>

namespace {

static_assert(Host::AudioId("ui_button_click") == 0x63366687u, "usable at compile time");

TEST(AudioId, IsFnv1OfTheLowerCasedName) {
    struct Case {
        const char* name;
        uint32_t id;
    };
    // Spellings that differ only in case share one id.
    const Case cases[] = {
        {"", 0x811C9DC5u}, // the offset basis
        {"ui_button_click", 0x63366687u},
        {"UI_BUTTON_CLICK", 0x63366687u},
        {"master_volume_silence", 0x3353AD4Cu},
        {"master audio bus", 0xE2B7BC37u},
        {"Master Audio Bus", 0xE2B7BC37u},
        {"st_game_view", 0x50C1EE9Bu},
    };
    for (const Case& c : cases) EXPECT_EQ(Host::AudioId(c.name), c.id) << c.name;
}

TEST(AudioId, LowersOnlyAsciiLetters) {
    // Bytes outside A..Z pass unchanged: a UTF-8 name is not folded.
    EXPECT_NE(Host::AudioId("\xC3\x84"), Host::AudioId("\xC3\xA4"));
    // Underscore and space are not treated as the same character.
    EXPECT_NE(Host::AudioId("a_b"), Host::AudioId("a b"));
}

} // namespace
