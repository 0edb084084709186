// The build's number, branch and time, as the build leaves them in the text
// resource "AppBuildInfo" (one JSON object with the three string keys).
// Absent fields are null; a build without the resource reads as all null.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace Kestrine {

struct AppBuildInfo {
    std::optional<std::string> BuildNumber;
    std::optional<std::string> BuildBranch;
    std::optional<std::string> BuildTime;

    // From this build's resource: false (all null) when there is none or it
    // does not read.
    static bool TryReadInfo(AppBuildInfo& info);
    // From a resource's text, or none; malformed text logs a line and gives false.
    static bool TryReadInfo(std::optional<std::string_view> text, AppBuildInfo& info);
};

// The text the build generated for "AppBuildInfo" (none when it made none).
std::optional<std::string_view> AppBuildInfoResource();

} // namespace Kestrine
