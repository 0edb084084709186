/*
 * Turns a camera configuration, or the lack of one, into a rig in the scene. Build calls Choose to
 * settle on a template, checks that it carries a CameraRig and then instantiates it. Choose tries
 * the configured path first and drops to the default path at each failure, logging the reason.
 * Loading goes through the caller's loadTemplate, so neither method knows where templates come
 * from.
 */
#include "core/camera/CameraRigBuilder.h"

#include "core/camera/CameraRig.h"
#include "core/camera/RemoteCameraConfigProvider.h"
#include "core/config/PlayerConfig.h"
#include "host/log/Log.h"
#include "host/scene/Scene.h"

namespace Kestrine {

CameraRigChoice CameraRigBuilder::Choose(RemoteCameraConfigProvider& provider, const TemplateLoader& loadTemplate,
                                         std::string_view defaultRigPath, PlayerConfig& playerConfig) {
    CameraRigChoice choice;
    RemoteCameraConfig config;
    if (provider.TryPullRemoteData(config)) {
        // The heading follows the configuration even when its rig falls back.
        playerConfig.disableCameraHeadingWithInput = !config.InputHeading;
        // The path comes from saved or remote data: only rig templates may load.
        if (!RemoteCameraConfigProvider::IsAllowedPrefabPath(config.Prefab)) {
            // Refused before loadTemplate is called: a prefab of "Other/Rig" ends here, and
            // control then goes on to the default path below.
            Host::Log::Error("Camera rig path \"" + config.Prefab + "\" is not inside " +
                             RemoteCameraConfigProvider::DefaultResourceFolder + "; using the default rig");
        } else if (Host::ObjectHandle loaded = loadTemplate(config.Prefab);
                   loaded.IsAlive() && loaded->GetBehaviour<CameraRig>()) {
            choice.rigTemplate = loaded;
            choice.fromConfig = true;
            choice.path = config.Prefab;
            return choice;
        } else if (loaded.IsAlive()) {
            Host::Log::Warning("Camera rig \"" + config.Prefab + "\" is not a camera rig; using the default rig");
        } else {
            Host::Log::Warning("Camera rig \"" + config.Prefab + "\" did not load; using the default rig");
        }
    }
    // Reached with no configuration or after a failed one. fromConfig stays false and path empty,
    // and the default template is not checked here for a CameraRig.
    if (!defaultRigPath.empty()) choice.rigTemplate = loadTemplate(defaultRigPath);
    return choice;
}

CameraRig* CameraRigBuilder::Build(Host::Scene& scene, RemoteCameraConfigProvider& provider,
                                   const TemplateLoader& loadTemplate, std::string_view defaultRigPath,
                                   PlayerConfig& playerConfig) {
    CameraRigChoice choice = Choose(provider, loadTemplate, defaultRigPath, playerConfig);
    Host::SceneObject* rigTemplate = choice.rigTemplate.Get();
    // Covers an empty default path, a default that did not load and a default without a CameraRig;
    // a configured template has already passed this test in Choose.
    if (!rigTemplate || !rigTemplate->GetBehaviour<CameraRig>()) {
        Host::Log::Error("No camera rig template could be built");
        return nullptr;
    }
    Host::SceneObject& rig = scene.Instantiate(*rigTemplate);
    rig.SetName(rigTemplate->Name());
    return rig.GetBehaviour<CameraRig>();
}

} // namespace Kestrine
