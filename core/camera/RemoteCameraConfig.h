// Which camera rig template to build, and whether the player camera follows
// the input heading. JSON: {"InputHeading": true, "Prefab": "RemoteCameras/<name>"}.
#pragma once

#include <string>

namespace Kestrine {

struct RemoteCameraConfig {
    bool InputHeading = false;
    std::string Prefab;

    template <class V>
    void Fields(V& v) {
        v("InputHeading", InputHeading);
        v("Prefab", Prefab);
    }
};

} // namespace Kestrine
