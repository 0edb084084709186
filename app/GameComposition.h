// The game's composition of the host's run (host/app/AppRun.h): what the
// game brings (behaviours, services, systems, the publisher's kit, the
// window and screenshots) and its own flags. The executable runs it; the
// frame benchmark runs it too, to draw the real start scene.
#pragma once

#include "host/app/AppRun.h"

namespace Kestrine {

Host::AppComposition GameComposition();

} // namespace Kestrine
