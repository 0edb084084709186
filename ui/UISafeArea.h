// Fits its rectangle's anchors to the safe area once, when created.
#pragma once

#include "host/scene/Behaviour.h"

namespace Kestrine {

class UISafeArea : public Host::Behaviour {
public:
    template <class V>
    void Fields(V&) {}

    void Awake() override;
};

} // namespace Kestrine
