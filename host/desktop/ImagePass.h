// Carries out a frame's image chain on the bound framebuffer, whose colour
// is both the camera's picture and the screen it ends on: temporary images
// come from a pool kept across frames (a settled frame makes no GL objects
// and allocates nothing), copies are framebuffer blits with bilinear
// filtering, and material passes draw a full-screen triangle through the
// material's shader. The "Blur" shader is a separable Gaussian: pass 0 runs
// along x, pass 1 along y, its taps "_BlurScale" texels of the pass's source
// apart. A material naming another shader is copied unchanged (logged once).
#pragma once

#include "host/render/ImageChain.h"

#include <array>
#include <string>
#include <vector>

namespace Host::Desktop {

class ImagePass {
public:
    ImagePass() = default;
    ~ImagePass();
    ImagePass(const ImagePass&) = delete;
    ImagePass& operator=(const ImagePass&) = delete;

    // Needs a current GL 3.3 context; false with the compiler's messages in `log`.
    bool Initialize(std::string& log);
    // The current context's device: its renderer name; GL 3.3 draws into half-float images.
    static GraphicsDevice CurrentDevice();
    // The picture is the bound framebuffer's, width x height; leaves that
    // framebuffer bound with its full viewport.
    void Run(const ImageChain& chain, int width, int height);

    // GL images in the pool, in use or not.
    size_t PooledImages() const { return _pool.size(); }
    // Material passes drawn by the last Run.
    int PassesDrawn() const { return _passes; }

private:
    static constexpr size_t kMaxPooled = 16;
    struct Pooled {
        unsigned texture = 0, framebuffer = 0;
        int width = 0, height = 0;
        ImageFormat format = ImageFormat::Rgba8;
        bool inUse = false;
    };
    // The pool entry for a temporary of the chain, taken on first use; -1: none.
    int Acquire(const ImageDesc& desc);
    // The framebuffer and size an image of the chain draws into or reads from.
    struct Surface {
        unsigned framebuffer = 0, texture = 0;
        int width = 0, height = 0;
    };
    Surface SurfaceOf(ImageId id);
    void Copy(const Surface& from, const Surface& to);
    void Draw(const Surface& from, const Surface& to, const ImageStep& step);

    std::vector<Pooled> _pool;
    const ImageChain* _chain = nullptr; // during Run
    std::array<int, ImageChain::kMaxImages> _bound{};
    // The picture copied aside when a pass reads it while drawing onto it.
    int _pictureCopy = -1;
    unsigned _picture = 0;    // the framebuffer bound when Run began
    unsigned _pictureTex = 0; // its colour texture, 0 when it has none
    int _width = 0, _height = 0;
    unsigned _blurProgram = 0, _vao = 0;
    int _imageLocation = -1, _stepLocation = -1;
    int _passes = 0;
    bool _warnedShader = false;
};

} // namespace Host::Desktop
