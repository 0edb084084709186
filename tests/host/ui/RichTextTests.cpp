/*
 * Checks how rich text markup is split into styled runs, stripped down to its shown characters and
 * counted by character.
 */
#include "host/ui/RichText.h"

#include <gtest/gtest.h>

namespace {

using Host::RichText;

TEST(RichTextTest, TagsTheGameUses) {
    auto runs = RichText::Parse("(<color=\"green\">12</color>) <b>Done</b>");
    ASSERT_EQ(runs.size(), 4u);
    EXPECT_EQ(runs[0].text, "(");
    EXPECT_EQ(runs[1].text, "12");
    ASSERT_TRUE(runs[1].color.has_value());
    // The named green is half intensity, so the channel is 0.5 and not 1.
    EXPECT_FLOAT_EQ(runs[1].color->g, 0.5f);
    EXPECT_EQ(runs[2].text, ") ");
    EXPECT_FALSE(runs[2].color.has_value());
    EXPECT_TRUE(runs[3].bold);

    auto blue = RichText::Parse("<color=blue>[Analytics]</color>");
    ASSERT_EQ(blue.size(), 1u);
    EXPECT_EQ(*blue[0].color, Host::Color(0, 0, 1, 1));

    auto nested = RichText::Parse("<size=20><color=#FF000080>a<i>b</i></color></size>");
    ASSERT_EQ(nested.size(), 2u);
    EXPECT_FLOAT_EQ(*nested[1].size, 20.0f);
    EXPECT_TRUE(nested[1].italic);
    EXPECT_NEAR(nested[1].color->a, 128.0f / 255.0f, 1e-6f);
}

TEST(RichTextTest, UnknownTagsStayAsTextAndCountsAreOfShownCharacters) {
    // The opening tag with the bad colour stays as text, but its closing tag is still removed.
    EXPECT_EQ(RichText::Strip("a < b <unknown> <color=nope>x</color>"), "a < b <unknown> <color=nope>x");
    EXPECT_EQ(RichText::Strip("<b>unclosed"), "unclosed");
    // Ж takes two bytes in UTF-8, so counting bytes would give 3.
    EXPECT_EQ(RichText::CharacterCount(RichText::Strip("<b>Ж1</b>")), 2);
}

} // namespace
