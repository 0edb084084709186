/*
 * Checks colour conversion between RGB and HSV in both directions, and the tint that a renderer
 * mixes into its material's colour when drawing.
 */
#include "host/render/ColorHsv.h"
#include "host/render/Material.h"
#include "host/render/MeshRenderer.h"

#include <gtest/gtest.h>

using namespace Host;

namespace {

TEST(ColorHsvTest, KnownColoursBothWays) {
    struct Case {
        Color rgb;
        Vector3 hsv;
    };
    // Hue is a fraction of a full turn, so magenta at 300 degrees is 5/6. Grey and black have no
    // hue and report 0. For (2, 1, 1) the value is the largest channel, 2, and the saturation is
    // (2 - 1) / 2 = 0.5.
    const Case cases[] = {
        {{1, 0, 0, 1}, {0, 1, 1}},        {{0, 1, 0, 1}, {1.0f / 3, 1, 1}},      {{0, 0, 1, 1}, {2.0f / 3, 1, 1}},
        {{1, 0, 1, 1}, {5.0f / 6, 1, 1}}, {{0.5f, 0.5f, 0.5f, 1}, {0, 0, 0.5f}}, {{0, 0, 0, 1}, {0, 0, 0}},
        {{2, 1, 1, 1}, {0, 0.5f, 2}}, // brighter than white: the value stays above 1
    };
    for (const Case& c : cases) {
        const Vector3 hsv = RgbToHsv(c.rgb);
        EXPECT_NEAR(hsv.x, c.hsv.x, 1e-5f) << c.rgb.r << c.rgb.g << c.rgb.b;
        EXPECT_NEAR(hsv.y, c.hsv.y, 1e-5f);
        EXPECT_NEAR(hsv.z, c.hsv.z, 1e-5f);
        // Starts from the expected HSV, not the computed one, so errors in the two directions
        // cannot cancel out.
        const Color back = HsvToRgb(c.hsv);
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(back[i], c.rgb[i], 1e-5f) << i;
    }
}

TEST(ColorHsvTest, HueWrapsAndEverySectorRoundTrips) {
    // A sector is 1/6 wide, so steps of 0.05 land at least three times in each.
    for (float hue = 0.0f; hue < 1.0f; hue += 0.05f) {
        const Color rgb = HsvToRgb({hue, 0.7f, 0.9f});
        const Vector3 hsv = RgbToHsv(rgb);
        EXPECT_NEAR(hsv.x, hue, 1e-4f);
        EXPECT_NEAR(hsv.y, 0.7f, 1e-4f);
        EXPECT_NEAR(hsv.z, 0.9f, 1e-4f);
        const Color wrapped = HsvToRgb({hue + 1.0f, 0.7f, 0.9f});
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(wrapped[i], rgb[i], 1e-4f);
    }
}

TEST(MaterialTest, BlendTintMixesTheDrawnColourTowardsWhite) {
    struct Case {
        float tint; // < 0: not set
        Color drawn;
    };
    // Each channel moves by tint * (1 - channel): at 0.5, 0.2 becomes 0.6 and 0.4 becomes 0.7.
    // Alpha stays at 0.5, and a tint of 3 acts as 1.
    for (const Case c : {Case{-1, {0.2f, 0.4f, 0, 0.5f}}, Case{0, {0.2f, 0.4f, 0, 0.5f}},
                         Case{0.5f, {0.6f, 0.7f, 0.5f, 0.5f}}, Case{1, {1, 1, 1, 0.5f}}, Case{3, {1, 1, 1, 0.5f}}}) {
        auto material = std::make_shared<Material>("Skin", Color(0.2f, 0.4f, 0, 0.5f));
        if (c.tint >= 0) material->SetFloat(Material::BlendTintId(), c.tint);
        MeshRenderer renderer;
        renderer.SetSharedMaterial(material);
        const Color drawn = renderer.DrawnColor();
        for (int i = 0; i < 4; ++i) EXPECT_NEAR(drawn[i], c.drawn[i], 1e-6f) << c.tint << " " << i;
        EXPECT_EQ(material->MainColor(), Color(0.2f, 0.4f, 0, 0.5f)); // the colour itself is untouched
    }
}

} // namespace
