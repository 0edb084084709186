#include "host/log/Log.h"
#include "services/blur/BlurCamera.h"
#include "services/buildinfo/AppBuildInfo.h"

#include <gtest/gtest.h>

#include <limits>

namespace Kestrine {
namespace {

TEST(AppBuildInfo, ThisBuildsResourceNamesItsVersionCommitAndTime) {
    AppBuildInfo info;
    ASSERT_TRUE(AppBuildInfo::TryReadInfo(info));
    ASSERT_TRUE(info.BuildNumber && info.BuildBranch && info.BuildTime);
    EXPECT_EQ(info.BuildNumber->rfind("0.1.0+", 0), 0u) << *info.BuildNumber;
    EXPECT_GT(info.BuildNumber->size(), 6u);
    EXPECT_FALSE(info.BuildBranch->empty());
    EXPECT_EQ(info.BuildTime->size(), 20u) << *info.BuildTime; // 2026-01-02T03:04:05Z
}

TEST(AppBuildInfo, AMissingOrMalformedResourceReadsAsNullWithOneLogLine) {
    struct Case {
        const char* what;
        std::optional<std::string_view> text;
        bool ok;
        bool logged;
    };
    const Case cases[] = {
        {"none", std::nullopt, false, false},
        {"not JSON", "{\"BuildNumber\": ", false, true},
        {"an array", "[1, 2]", false, true},
        {"a number where a string goes", R"({"BuildNumber": 7})", false, true},
        {"nested too deep", std::string_view("[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[["), false, true},
        {"partial", R"({"BuildBranch": "main"})", true, false},
    };
    for (const Case& c : cases) {
        Host::LogCapture log;
        AppBuildInfo info;
        info.BuildTime = "stale";
        EXPECT_EQ(AppBuildInfo::TryReadInfo(c.text, info), c.ok) << c.what;
        EXPECT_FALSE(info.BuildNumber) << c.what;
        EXPECT_FALSE(info.BuildTime) << c.what;
        EXPECT_EQ(info.BuildBranch.has_value(), c.ok) << c.what;
        EXPECT_EQ(log.Count(Host::LogLevel::Warning), c.logged ? 1 : 0) << c.what;
    }
}

TEST(BlurCamera, BlursAtAboutTwoHundredFiftySixPixelsWideOverTheScaleAndNeverAtZero) {
    struct Case {
        int width, height;
        float scale;
        BlurImageSize size;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Case cases[] = {
        {1080, 2400, 1.0f, {256, 568}},
        {1920, 1080, 2.0f, {128, 72}},
        {1920, 1080, 3.0f, {85, 47}},
        {4000, 10, 1.0f, {256, 1}},       // a very wide source still has a row
        {1920, 1080, 512.0f, {1, 1}},     // past 256 the width stays 1
        {1920, 1080, 0.0f, {1920, 1080}}, // no scale: the source's own width
        {1920, 1080, -2.0f, {1920, 1080}},
        {1920, 1080, nan, {1920, 1080}},
        {100, 50, 1e-9f, {256, 128}}, // never past 256 or the source, whichever is more
        {0, 0, 1.0f, {256, 1}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(BlurCamera::BlurSize(c.width, c.height, c.scale), c.size)
            << c.width << "x" << c.height << " at " << c.scale;
}

TEST(BlurCamera, TheMaliT720GetsTheDefaultFormatOthersHalfFloatWhereItRenders) {
    struct Case {
        const char* device;
        bool halfFloat;
        BlurImageFormat format;
    };
    const Case cases[] = {
        {"Mali-T720", true, BlurImageFormat::Default},
        {"ARM mali-t720 MP2", false, BlurImageFormat::Default},
        {"Mali-T760", true, BlurImageFormat::RgbaHalf},
        {"Mesa Intel(R) UHD Graphics", false, BlurImageFormat::Rgba8},
    };
    for (const Case& c : cases) EXPECT_EQ(BlurCamera::ChooseFormat(c.device, c.halfFloat), c.format) << c.device;
}

} // namespace
} // namespace Kestrine
