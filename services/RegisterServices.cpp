/*
 * Ties behaviour classes to the names content uses for them and adds three systems to the ECS
 * registry.
 */
#include "services/RegisterServices.h"

#include "core/runner/EcsSystemsRegistry.h"
#include "host/content/BehaviourRegistry.h"
#include "services/ads/RewardedPlacementVisibilityTracker.h"
#include "services/analytics/AnalyticsCollectionSystem.h"
#include "services/blur/BlurActivator.h"
#include "services/blur/BlurCamera.h"
#include "services/haptics/HapticPresetPlayer.h"
#include "services/haptics/HapticSystem.h"
#include "services/haptics/UIButtonHaptic.h"
#include "services/light/ApplyLightSettingsOnLoadSystem.h"
#include "services/sound/NpcSounds.h"
#include "services/sound/SoundBehaviours.h"
#include "services/sound/SoundController.h"

namespace Kestrine {

void RegisterServices(Host::BehaviourRegistry& registry) {
    // The name is a string of its own, so renaming a class leaves the lookup name as it was;
    // content that uses the name depends on the string staying unchanged.
    registry.Register<SoundController>("SoundController");
    registry.Register<AmbienceTrigger>("AmbienceTrigger");
    registry.Register<AudioListenerInitializer>("AudioListenerInitializer");
    registry.Register<SoundLevelInitializer>("SoundLevelInitializer");
    registry.Register<RegisterSoundObject>("RegisterSoundObject");
    registry.Register<SoundOnAnimation>("SoundOnAnimation");
    registry.Register<SoundOnClick>("SoundOnClick");
    registry.Register<SoundOnCutscene>("SoundOnCutscene");
    registry.Register<SoundOnEnableDisable>("SoundOnEnableDisable");
    registry.Register<WindowSound>("WindowSound");
    registry.Register<NpcSounds>("NpcSounds");
    registry.Register<HapticPresetPlayer>("HapticPresetPlayer");
    registry.Register<UIButtonHaptic>("UIButtonHaptic");
    registry.Register<RewardedPlacementVisibilityTracker>("RewardedPlacementVisibilityTracker");
    registry.Register<BlurCamera>("BlurCamera");
    registry.Register<BlurActivator>("BlurActivator");
}

// Only types are passed: a system is handed no service or other dependency from here.
void RegisterServiceSystems(EcsSystemsRegistry& registry) {
    registry.Add<ApplyLightSettingsOnLoadSystem>();
    registry.Add<AnalyticsCollectionSystem>();
    registry.Add<HapticSystem>();
}

} // namespace Kestrine
