// Reads the camera configuration once: the local override stored under
// "CamOverrideConfig" when the key holds anything (even an empty string,
// which then means no configuration), else the kit's remote `camera` entry.
// A bad entry is logged and counts as no configuration.
#pragma once

#include "core/camera/RemoteCameraConfig.h"

#include <optional>
#include <string_view>

namespace Host {
class Ombrix;
class Prefs;
} // namespace Host

namespace Kestrine {

class RemoteCameraConfigProvider {
public:
    static constexpr const char* OverrideConfigKey = "CamOverrideConfig";
    static constexpr const char* DefaultResourceFolder = "RemoteCameras/";

    RemoteCameraConfigProvider(Host::Prefs& prefs, Host::Ombrix& kit);

    // The cached configuration if read before, else reads and caches it
    // (also when there is none); true when one is delivered.
    bool TryPullRemoteData(RemoteCameraConfig& config);

    static void SetOverrideConfigData(Host::Prefs& prefs, std::string_view data);
    // Whether a rig path names a template inside "RemoteCameras/".
    static bool IsAllowedPrefabPath(std::string_view path);

private:
    std::optional<RemoteCameraConfig> DeserializeRemoteData();

    Host::Prefs* _prefs;
    Host::Ombrix* _kit;
    bool _read = false;
    std::optional<RemoteCameraConfig> cache;
};

} // namespace Kestrine
