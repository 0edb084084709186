/*
 * Sets slider values and checks that the slider, the right anchor of its fill rectangle and the
 * driver's lookup by path all agree, then reads an image's fill amount the same way.
 */
#include "host/scene/Engine.h"
#include "host/scene/SceneObject.h"
#include "host/ui/Image.h"
#include "host/ui/RectTransform.h"
#include "host/ui/Slider.h"
#include "host/ui/UIDriver.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

using namespace Host;

TEST(SliderTest, TheValuePlacesTheFillsRightAnchorAndReadsBackThroughTheDriver) {
    Engine engine;
    SceneObject& bar = engine.GetScene().CreateObject("Bar");
    bar.AddBehaviour<RectTransform>();
    SceneObject& fillObject = engine.GetScene().CreateObject("Fill", &bar);
    auto& fill = fillObject.AddBehaviour<RectTransform>();
    fill.anchorMin = {0.0f, 0.0f};
    fill.anchorMax = {1.0f, 1.0f};
    auto& image = fillObject.AddBehaviour<Image>();
    image.type = ImageType::Filled;
    auto& slider = bar.AddBehaviour<Slider>();
    slider.fillRect = fillObject.GetHandle<RectTransform>();

    // Values are held to 0..1, so 1.5 gives 1 and -2 gives 0; NaN, which ordinary comparisons
    // would let through, gives 0 as well.
    const struct {
        float set, value;
    } cases[] = {{0.25f, 0.25f}, {1.5f, 1.0f}, {-2.0f, 0.0f}, {std::numeric_limits<float>::quiet_NaN(), 0.0f}};
    UIDriver driver(engine.GetScene());
    for (const auto& c : cases) {
        slider.SetValue(c.set);
        EXPECT_FLOAT_EQ(slider.Value(), c.value);
        EXPECT_FLOAT_EQ(fill.anchorMax.x, c.value);
        EXPECT_FLOAT_EQ(fill.anchorMin.x, 0.0f);
        // The fallback of -1 lies outside the range, so a slider that isn't found fails the check.
        EXPECT_FLOAT_EQ(driver.SliderValueOf("Bar").value_or(-1), c.value);
    }
    image.SetFillAmount(0.4f);
    EXPECT_FLOAT_EQ(driver.FillOf("Bar/Fill").value_or(-1), 0.4f);
    // Bar has no Image and Fill has no Slider, so both lookups come back empty.
    EXPECT_FALSE(driver.FillOf("Bar").has_value());
    EXPECT_FALSE(driver.SliderValueOf("Bar/Fill").has_value());
}

} // namespace
