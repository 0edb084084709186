// A canvas scaler whose width-or-height match follows the screen's aspect
// ratio (long side over short side), blended between two designer points.
#pragma once

#include "host/ui/CanvasScaler.h"

namespace Kestrine {

class AdaptiveCanvasScaler : public Host::CanvasScaler {
public:
    struct WidthHeightMatchValueByAspectData {
        float aspect = 0.0f;
        float matchWidthOrHeight = 0.0f;

        template <class V>
        void Fields(V& v) {
            v("aspect", aspect);
            v("matchWidthOrHeight", matchWidthOrHeight);
        }
    };

    WidthHeightMatchValueByAspectData a_WidthHeightMatchValueByAspectData;
    WidthHeightMatchValueByAspectData b_WidthHeightMatchValueByAspectData;

    AdaptiveCanvasScaler() { uiScaleMode = Host::ScaleMode::ScaleWithScreenSize; }

    template <class V>
    void Fields(V& v) {
        Host::CanvasScaler::Fields(v);
        v("a_WidthHeightMatchValueByAspectData", a_WidthHeightMatchValueByAspectData);
        v("b_WidthHeightMatchValueByAspectData", b_WidthHeightMatchValueByAspectData);
    }

    // The match value for a screen of this size.
    float MatchFor(int screenWidth, int screenHeight) const;

protected:
    void ComputeMatch(int screenWidth, int screenHeight) override {
        matchWidthOrHeight = MatchFor(screenWidth, screenHeight);
    }
};

} // namespace Kestrine
