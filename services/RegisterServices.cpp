#include "services/RegisterServices.h"

#include "host/content/BehaviourRegistry.h"
#include "services/sound/SoundController.h"

namespace Kestrine {

void RegisterServices(Host::BehaviourRegistry& registry) { registry.Register<SoundController>("SoundController"); }

} // namespace Kestrine
