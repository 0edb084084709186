/*
 * Records a frame's image steps into fixed arrays for a renderer to read back. Begin resets the
 * chain and describes the two fixed images; the other calls check their ids and append through
 * Add. The first failure sets a flag that stops further recording and lasts until the next Clear
 * or Begin.
 */
#include "host/render/ImageChain.h"

#include <algorithm>

namespace Host {

const GraphicsDevice ImageChain::_noDevice{};

void ImageChain::Begin(const ImageDesc& source, const GraphicsDevice* device) {
    Clear();
    // Only the pointer is kept, so the device must outlive the chain's use of it.
    _device = device;
    _images[kSource] = source;
    _images[kDestination] = source;
}

void ImageChain::Clear() {
    // Drops the material references of the last frame's steps.
    for (size_t i = 0; i < _stepCount; ++i) _steps[i] = ImageStep{};
    _stepCount = 0;
    // Images 0 and 1 always exist, so the first temporary gets id 2.
    _imageCount = 2;
    _released.fill(false);
    _broken = false;
}

const ImageDesc& ImageChain::Desc(ImageId id) const {
    return id >= 0 && id < _imageCount ? _images[static_cast<size_t>(id)] : _images[kSource];
}

bool ImageChain::Usable(ImageId id) const { return id >= 0 && id < _imageCount && !_released[static_cast<size_t>(id)]; }

void ImageChain::Add(ImageStep step) {
    if (_broken) return;
    if (_stepCount == _steps.size()) {
        _broken = true;
        return;
    }
    _steps[_stepCount++] = std::move(step);
}

ImageId ImageChain::GetTemporary(const ImageDesc& desc) {
    // Released ids are not reused, so the limit counts requests per frame: ids 2 to 9 succeed and
    // the ninth request breaks the chain.
    if (_broken || _imageCount == kMaxImages) {
        _broken = true;
        return -1;
    }
    ImageDesc& image = _images[static_cast<size_t>(_imageCount)];
    image = desc;
    image.width = std::max(image.width, 1);
    image.height = std::max(image.height, 1);
    return _imageCount++;
}

void ImageChain::Release(ImageId id) {
    // The two fixed images cannot be released, and releasing a temporary twice breaks the chain.
    if (id < 2 || !Usable(id)) {
        _broken = true;
        return;
    }
    _released[static_cast<size_t>(id)] = true;
    Add({ImageStep::Kind::Release, id, id, nullptr, 0});
}

void ImageChain::Blit(ImageId source, ImageId destination) {
    if (!Usable(source) || !Usable(destination)) {
        _broken = true;
        return;
    }
    Add({ImageStep::Kind::Copy, source, destination, nullptr, 0});
}

void ImageChain::Blit(ImageId source, ImageId destination, std::shared_ptr<const Material> material, int pass) {
    if (!Usable(source) || !Usable(destination) || !material) {
        _broken = true;
        return;
    }
    Add({ImageStep::Kind::Pass, source, destination, std::move(material), pass});
}

void ImageChain::Discard(ImageId id) {
    if (!Usable(id)) {
        _broken = true;
        return;
    }
    Add({ImageStep::Kind::Discard, id, id, nullptr, 0});
}

bool ImageChain::LeavesPictureAsDrawn() const {
    // A broken chain counts as doing nothing, whatever it recorded before it broke; an empty one
    // also gives true, through all_of on an empty range.
    if (_broken) return true;
    return std::all_of(
        _steps.begin(), _steps.begin() + static_cast<std::ptrdiff_t>(_stepCount), [](const ImageStep& s) {
            return s.kind == ImageStep::Kind::Copy && s.source == kSource && s.destination == kDestination;
        });
}

} // namespace Host
