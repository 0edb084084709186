// A behaviour on a camera's object that reworks the camera's picture each
// drawn frame: the render stage hands the first enabled effect on the main
// camera's object the frame's image chain after gathering the scene. Only
// drawn frames ask (a headless run has no picture).
#pragma once

#include "host/render/ImageChain.h"
#include "host/scene/Behaviour.h"

namespace Host {

class ImageEffect : public Behaviour {
public:
    // Records what becomes of the picture (ImageChain::kSource) on its way
    // to the screen (ImageChain::kDestination).
    virtual void OnRenderImage(ImageChain& chain) = 0;
};

} // namespace Host
