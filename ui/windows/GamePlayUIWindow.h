// The gameplay window: the HUD's frame, shown at start-up and whenever
// another window closes. Its own content comes with the HUD.
#pragma once

#include "ui/UIWindowBase.h"

namespace Kestrine {

class GamePlayUIWindow : public UIWindowBase {
public:
    template <class V>
    void Fields(V&) {}
};

} // namespace Kestrine
