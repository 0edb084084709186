/*
 * Ties the content name to the Animator type in the caller's registry.
 */
#include "host/anim/RegisterAnim.h"

#include "host/anim/Animator.h"
#include "host/content/BehaviourRegistry.h"

namespace Host {

void RegisterAnim(BehaviourRegistry& registry) { registry.Register<Animator>("Animator"); }

} // namespace Host
