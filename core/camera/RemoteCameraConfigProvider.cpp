/*
 * Fetches the camera configuration as JSON text, parses it and keeps the result for later calls.
 * TryPullRemoteData does the reading on its first call only, and a parse failure is caught inside,
 * so callers just see false.
 */
#include "core/camera/RemoteCameraConfigProvider.h"

#include "core/data/JsonRecord.h"
#include "host/content/ContentRoot.h"
#include "host/kit/Ombrix.h"
#include "host/log/Log.h"
#include "host/prefs/Prefs.h"

namespace Kestrine {

RemoteCameraConfigProvider::RemoteCameraConfigProvider(Host::Prefs& prefs, Host::Ombrix& kit)
    : _prefs(&prefs), _kit(&kit) {}

bool RemoteCameraConfigProvider::TryPullRemoteData(RemoteCameraConfig& config) {
    if (!_read) {
        cache = DeserializeRemoteData();
        _read = true;
    }
    if (!cache) return false;
    // Copies the cached value out, so a caller may change its own without touching the cache; on
    // false, config is left untouched.
    config = *cache;
    return true;
}

std::optional<RemoteCameraConfig> RemoteCameraConfigProvider::DeserializeRemoteData() {
    try {
        std::optional<std::string> text = _prefs->TryGetString(OverrideConfigKey);
        if (!text) text = _kit->GameConfig().camera;
        if (text->empty()) return std::nullopt;
        RemoteCameraConfig config;
        FromJsonText(*text, config);
        return config;
    } catch (const std::exception& error) {
        Host::Log::Error(std::string("RemoteCameraConfigProvider: ") + error.what());
        return std::nullopt;
    }
}

void RemoteCameraConfigProvider::SetOverrideConfigData(Host::Prefs& prefs, std::string_view data) {
    // Only stores the text. A provider that has already read keeps its cached result.
    prefs.SetString(OverrideConfigKey, data);
}

bool RemoteCameraConfigProvider::IsAllowedPrefabPath(std::string_view path) {
    std::string_view folder = DefaultResourceFolder;
    // The folder alone is refused: "RemoteCameras/" has 14 characters and the path must be longer,
    // so "RemoteCameras/A" with 15 goes on to the resource path check.
    return path.size() > folder.size() && path.starts_with(folder) && Host::ContentRoot::IsValidResourcePath(path);
}

} // namespace Kestrine
