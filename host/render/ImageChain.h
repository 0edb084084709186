// What a camera's image effects do to its picture in one frame, recorded at
// render time and carried out by the desktop renderer after the world is
// drawn and before the screen UI goes over it: temporary images got and
// released, copies (scaling with bilinear filtering) and draws through a
// material's shader pass. Fixed capacity, so recording allocates nothing.
//
// Image 0 is the camera's picture, image 1 the screen it ends on (the desktop
// draws both in one framebuffer: copying 0 to 1 leaves the picture as it is);
// temporaries are numbered from 2. A step naming an image that is not there,
// or one past the capacity, marks the chain broken and the picture is left
// as drawn.
#pragma once

#include "host/render/Material.h"

#include <array>
#include <cstddef>
#include <memory>
#include <span>
#include <string>

namespace Host {

enum class ImageFormat { Rgba8, RgbaHalf, Default };
enum class ImageFilter { Point, Bilinear };

struct ImageDesc {
    int width = 1;
    int height = 1;
    ImageFormat format = ImageFormat::Rgba8;
    int samples = 1;
    int depthBits = 0;
    bool srgb = false;
    ImageFilter filter = ImageFilter::Bilinear;
};

// What the renderer draws on: the driver's name for the device, and whether
// half-float images can be drawn into.
struct GraphicsDevice {
    std::string name;
    bool halfFloatRenders = false;
};

using ImageId = int;

struct ImageStep {
    enum class Kind { Copy, Pass, Discard, Release };
    Kind kind = Kind::Copy;
    ImageId source = 0;
    ImageId destination = 0;                  // Discard and Release: unused
    std::shared_ptr<const Material> material; // Pass
    int pass = 0;
};

class ImageChain {
public:
    static constexpr ImageId kSource = 0;
    static constexpr ImageId kDestination = 1;
    static constexpr int kMaxImages = 10; // the two above and eight temporaries
    static constexpr int kMaxSteps = 24;

    // Starts a frame's chain for a picture of this description.
    void Begin(const ImageDesc& source, const GraphicsDevice* device);
    void Clear();

    const GraphicsDevice& Device() const { return _device ? *_device : _noDevice; }
    // The description of an image of this chain (the source's for an unknown id).
    const ImageDesc& Desc(ImageId id) const;

    // A temporary image of this description (width and height at least 1);
    // -1 when the chain has no room left (and it is broken).
    ImageId GetTemporary(const ImageDesc& desc);
    void Release(ImageId id);
    // Copies, scaling to the destination's size.
    void Blit(ImageId source, ImageId destination);
    // Draws the source over the whole destination through one pass of the material's shader.
    void Blit(ImageId source, ImageId destination, std::shared_ptr<const Material> material, int pass);
    // The image's contents are not needed any more.
    void Discard(ImageId id);

    std::span<const ImageStep> Steps() const { return {_steps.data(), _stepCount}; }
    int ImageCount() const { return _imageCount; }
    bool Broken() const { return _broken; }
    // Nothing to carry out: no steps, or only copies of the picture onto itself.
    bool LeavesPictureAsDrawn() const;

private:
    bool Usable(ImageId id) const;
    void Add(ImageStep step);

    std::array<ImageDesc, kMaxImages> _images{};
    std::array<bool, kMaxImages> _released{};
    std::array<ImageStep, kMaxSteps> _steps{};
    size_t _stepCount = 0;
    int _imageCount = 2;
    bool _broken = false;
    const GraphicsDevice* _device = nullptr;
    static const GraphicsDevice _noDevice;
};

} // namespace Host
