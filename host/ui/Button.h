// A clickable element. onClick runs on a click while the button is
// interactable (its own flag, its object active and every canvas group
// above allowing interaction). Content binds clicks to operations of other
// behaviours through onClickMessages: each click sends the named message to
// the target object (SceneObject::SendMessage).
#pragma once

#include "host/scene/Behaviour.h"
#include "host/scene/ObjectHandle.h"
#include "host/ui/PointerEvents.h"
#include "host/ui/UIEvent.h"

#include <string>
#include <vector>

namespace Host {

struct MessageBinding {
    ObjectHandle target;
    std::string message;

    template <class V>
    void Fields(V& v) {
        v("target", target);
        v("message", message);
    }
};

class Button : public Behaviour, public IPointerClickHandler {
public:
    bool interactable = true;
    std::vector<MessageBinding> onClickMessages;
    UIEvent<> onClick;

    template <class V>
    void Fields(V& v) {
        v("interactable", interactable);
        v("onClickMessages", onClickMessages);
    }

    bool IsInteractable() const;
    // A click as the pointer gives it; false (and nothing runs) when not interactable.
    bool Press();
    void OnPointerClick(const PointerEventData&) override { Press(); }
};

} // namespace Host
