// Builds the camera rig at start-up: from the configured template when a
// camera configuration names one inside "RemoteCameras/" and it loads (the
// rig then takes the template's name), else from the scene's default
// template. Any delivered configuration makes disableCameraHeadingWithInput
// the opposite of its InputHeading, also when its rig falls back.
// A configured path outside "RemoteCameras/" is logged and not loaded.
#pragma once

#include "host/scene/ObjectHandle.h"

#include <functional>
#include <string>
#include <string_view>

namespace Host {
class Scene;
}

namespace Kestrine {

class CameraRig;
class RemoteCameraConfigProvider;
struct PlayerConfig;

struct CameraRigChoice {
    Host::ObjectHandle rigTemplate; // empty when nothing could be loaded
    bool fromConfig = false;
    std::string path; // the configured path, when fromConfig
};

class CameraRigBuilder {
public:
    using TemplateLoader = std::function<Host::ObjectHandle(std::string_view path)>;

    // Picks the template; applies the input-heading flag to playerConfig when
    // the configured template is used.
    static CameraRigChoice Choose(RemoteCameraConfigProvider& provider, const TemplateLoader& loadTemplate,
                                  std::string_view defaultRigPath, PlayerConfig& playerConfig);
    // Choose, then instantiate; nullptr (logged) when no template has a CameraRig.
    static CameraRig* Build(Host::Scene& scene, RemoteCameraConfigProvider& provider,
                            const TemplateLoader& loadTemplate, std::string_view defaultRigPath,
                            PlayerConfig& playerConfig);
};

} // namespace Kestrine
