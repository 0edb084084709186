// The HUD while the player drives: its button asks him out of the car.
#pragma once

#include "host/scene/Behaviour.h"

#include <any>
#include <string_view>

namespace Kestrine {

class EventBus;

class InCarPanel : public Host::Behaviour {
public:
    template <class V>
    void Fields(V&) {}

    // Raises LeaveCarEvent; the car systems take the player out.
    void GoOut();

    void Awake() override;
    bool OnMessage(std::string_view name, const std::any& argument) override;

private:
    EventBus* _eventBus = nullptr;
};

} // namespace Kestrine
