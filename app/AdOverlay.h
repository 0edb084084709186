// The local kit's ads on the desktop: while the kit shows one, a plain
// overlay above every window names its placement, with a close button that
// ends it early as its configured outcome says (else it ends after its
// delay). An ad that never closes shows no button. Made the first time an ad
// shows; hidden between ads.
#pragma once

#include "host/scene/ObjectHandle.h"

#include <string>

namespace Host {
class Ombrix;
class Scene;
class Text;
} // namespace Host

namespace Kestrine {

class AdOverlay {
public:
    static constexpr const char* kName = "Ad Overlay";
    static constexpr int kSortingOrder = 32000; // above every window

    explicit AdOverlay(Host::Ombrix& kit) : _kit(&kit) {}
    // Once a frame: follows what the kit shows.
    void Update(Host::Scene& scene);

private:
    void Build(Host::Scene& scene);

    Host::Ombrix* _kit;
    Host::ObjectHandle _root;
    Host::ObjectHandle _panel;
    Host::ObjectHandle _close;
    Host::ComponentHandle<Host::Text> _title;
};

} // namespace Kestrine
