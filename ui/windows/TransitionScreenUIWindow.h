// The full-screen cover shown while the game starts and between screens.
#pragma once

#include "ui/UIWindowBase.h"

namespace Kestrine {

class TransitionScreenUIWindow : public UIWindowBase {
public:
    class TransitionScreenUIWindowParameters : public UIWindowParameters {};

    template <class V>
    void Fields(V&) {}
};

} // namespace Kestrine
