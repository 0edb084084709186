/*
 * Delivers each wired action to its target object, working from a copy of the list.
 */
#include "host/scene/ActionList.h"

#include "host/scene/SceneObject.h"

namespace Host {

int InvokeActions(const ActionList& actions, const std::any& argument) {
    int handled = 0;
    // Copied: an action may change the list's owner.
    // NOLINTNEXTLINE(performance-unnecessary-copy-initialization)
    const ActionList list = actions;
    for (const BoundAction& action : list) {
        SceneObject* target = action.target.Get();
        if (!target) continue;
        // Other arguments, such as "True", fall through to SendMessage as an ordinary message.
        if (action.message == "SetActive" && (action.argument == "true" || action.argument == "false")) {
            target->SetActive(action.argument == "true");
            ++handled;
            continue;
        }
        // The action's own text wins over the caller's argument. Only messages reported as handled
        // are counted.
        const std::any given = action.argument.empty() ? argument : std::any(action.argument);
        if (target->SendMessage(action.message, given)) ++handled;
    }
    return handled;
}

} // namespace Host
