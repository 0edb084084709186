#include "host/ui/Button.h"

#include "host/scene/SceneObject.h"
#include "host/ui/CanvasGroup.h"

namespace Host {

bool Button::IsInteractable() const {
    return interactable && IsActiveAndEnabled() && CanvasGroup::AllowsInteraction(Object());
}

bool Button::Press() {
    if (!IsInteractable()) return false;
    // Copy first: a handler may destroy or rebuild this button.
    auto bindings = onClickMessages;
    onClick.Invoke();
    for (const MessageBinding& binding : bindings)
        if (SceneObject* target = binding.target.Get()) target->SendMessage(binding.message);
    return true;
}

} // namespace Host
