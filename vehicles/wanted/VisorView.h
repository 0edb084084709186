// A police unit's vision cone drawn on the ground: a radial fill as wide as
// the cone, coloured by whether the unit sees the player. A detection runs
// for the detection delay once the unit starts seeing him; hiding asked for
// meanwhile waits for its end, so a cone that spotted the player stays
// visible while the sighting is being confirmed.
#pragma once

#include "host/math/Math.h"
#include "host/scene/ActionList.h"
#include "host/scene/Behaviour.h"
#include "host/tasks/Routine.h"
#include "host/ui/Image.h"

namespace Kestrine {

struct GameConfig;

class VisorView : public Host::Behaviour {
public:
    Host::Color color1{1.0f};
    Host::Color color2{1.0f};
    Host::ComponentHandle<Host::Image> image;
    Host::ComponentHandle<Host::Image> image2;
    Host::ActionList detected;
    Host::ActionList leave;
    Host::ActionList reset;
    bool onlyEvent = false;

    template <class V>
    void Fields(V& v) {
        v("color1", color1);
        v("color2", color2);
        v("image", image);
        v("image2", image2);
        v("detected", detected);
        v("leave", leave);
        v("reset", reset);
        v("onlyEvent", onlyEvent);
    }

    void Awake() override;

    void Show();
    void Hide();
    // Radius in metres, angle in degrees either side of the unit's forward.
    void UpdateVisuals(float radius, float angle, bool seesPlayer);

    bool IsHidden() const { return _hidden; }
    bool IsDetecting() const { return _detected; }

private:
    Host::Routine Detection();

    const GameConfig* _gameConfig = nullptr;
    bool _detected = false;
    bool _needHide = false;
    bool _leaved = false;
    bool _hidden = true;
};

} // namespace Kestrine
