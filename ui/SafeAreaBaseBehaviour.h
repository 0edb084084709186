// Base of the behaviours that fit a rectangle to the screen's safe area:
// refreshed when created and one frame after its rectangle's size changes
// (several changes in one frame give one refresh).
#pragma once

#include "host/scene/Behaviour.h"
#include "host/ui/Rect.h"
#include "host/ui/RectTransform.h"

namespace Kestrine {

class SafeAreaBaseBehaviour : public Host::Behaviour {
public:
    static Host::Rect GetSafeArea();

    Host::RectTransform& RectTransform();
    virtual void Refresh() = 0;

    void Awake() override { Refresh(); }
    bool OnMessage(std::string_view name, const std::any& argument) override;

protected:
    SafeAreaBaseBehaviour() = default;
    SafeAreaBaseBehaviour(const SafeAreaBaseBehaviour& other) : Host::Behaviour(other) {}

private:
    Host::ComponentHandle<Host::RectTransform> rectTransform;
};

} // namespace Kestrine
