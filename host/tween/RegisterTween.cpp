/*
 * Ties the type to the name under which the registry knows it.
 */
#include "host/tween/RegisterTween.h"

#include "host/content/BehaviourRegistry.h"
#include "host/tween/TweenAnimation.h"

namespace Host {

void RegisterTween(BehaviourRegistry& registry) { registry.Register<TweenAnimation>("TweenAnimation"); }

} // namespace Host
