/*
 * Parses the text with exceptions turned off and collects the members in a temporary record, which
 * reaches the caller only when all three were accepted.
 */
#include "services/buildinfo/AppBuildInfo.h"

#include "host/log/Log.h"

#include <nlohmann/json.hpp>

namespace Kestrine {

namespace {

// A missing or null member leaves the field empty and still succeeds; a value of another type,
// such as the number 42, fails the whole read.
bool ReadMember(const nlohmann::json& json, const char* key, std::optional<std::string>& field) {
    const auto it = json.find(key);
    if (it == json.end() || it->is_null()) return true;
    if (!it->is_string()) return false;
    field = it->get<std::string>();
    return true;
}

} // namespace

bool AppBuildInfo::TryReadInfo(AppBuildInfo& info) { return TryReadInfo(AppBuildInfoResource(), info); }

bool AppBuildInfo::TryReadInfo(std::optional<std::string_view> text, AppBuildInfo& info) {
    // Cleared first, so a failed read leaves no values from an earlier one.
    info = AppBuildInfo{};
    if (!text) return false;
    const nlohmann::json json = nlohmann::json::parse(text->begin(), text->end(), nullptr, false);
    AppBuildInfo read;
    if (json.is_discarded() || !json.is_object() || !ReadMember(json, "BuildNumber", read.BuildNumber) ||
        !ReadMember(json, "BuildBranch", read.BuildBranch) || !ReadMember(json, "BuildTime", read.BuildTime)) {
        Host::Log::Warning("AppBuildInfo: not a JSON object of three strings; no build information");
        return false;
    }
    info = std::move(read);
    return true;
}

} // namespace Kestrine
