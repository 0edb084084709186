// An offscreen framebuffer (colour and depth) that frames are drawn into and
// read back from for screenshots; the window shows it by a blit.
#pragma once

#include "host/desktop/Image.h"

namespace Host::Desktop {

class RenderTarget {
public:
    RenderTarget(int width, int height);
    ~RenderTarget();
    RenderTarget(const RenderTarget&) = delete;
    RenderTarget& operator=(const RenderTarget&) = delete;

    bool IsComplete() const { return _complete; }
    int Width() const { return _width; }
    int Height() const { return _height; }
    void Bind() const;
    // Waits for drawing to finish and returns the picture, top row first.
    Image Read() const;
    // Copies the picture to the default framebuffer of the current window.
    void BlitToWindow(int windowWidth, int windowHeight) const;

private:
    int _width, _height;
    unsigned _framebuffer = 0, _color = 0, _depth = 0;
    bool _complete = false;
};

} // namespace Host::Desktop
