/*
 * Allocates a colour and a depth texture of one fixed size and attaches them to a framebuffer,
 * which Bind then selects for drawing together with a viewport covering it. Read copies the colour
 * back to memory and BlitToWindow scales it onto the window. The constructor, Bind and
 * BlitToWindow leave this framebuffer bound, and IsComplete tells whether GL accepted the
 * attachments.
 */
#include "host/desktop/RenderTarget.h"

#include "host/desktop/Gl.h"

#include <cstring>

namespace Host::Desktop {

RenderTarget::RenderTarget(int width, int height) : _width(width), _height(height) {
    glGenFramebuffers(1, &_framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, _framebuffer);
    // Textures rather than renderbuffers: other contexts drawing bands of
    // the frame attach them too (Mesa keeps one drawing surface per
    // renderbuffer, which contexts would fight over; a texture gets one per attachment).
    const auto texture = [&](unsigned& name, GLint format, GLenum layout, GLenum type, GLenum point) {
        glGenTextures(1, &name);
        glBindTexture(GL_TEXTURE_2D, name);
        glTexImage2D(GL_TEXTURE_2D, 0, format, width, height, 0, layout, type, nullptr);
        // The texture has a single level; GL's default minifying filter expects mipmaps and would
        // make it incomplete for sampling.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glFramebufferTexture2D(GL_FRAMEBUFFER, point, GL_TEXTURE_2D, name, 0);
    };
    texture(_color, GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, GL_COLOR_ATTACHMENT0);
    texture(_depth, GL_DEPTH_COMPONENT24, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, GL_DEPTH_ATTACHMENT);
    glBindTexture(GL_TEXTURE_2D, 0);
    _complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
}

// The context that made the framebuffer has to be current, since framebuffers are not shared
// between contexts as textures are.
RenderTarget::~RenderTarget() {
    glDeleteFramebuffers(1, &_framebuffer);
    glDeleteTextures(1, &_color);
    glDeleteTextures(1, &_depth);
}

void RenderTarget::Bind() const {
    glBindFramebuffer(GL_FRAMEBUFFER, _framebuffer);
    glViewport(0, 0, _width, _height);
}

Image RenderTarget::Read() const {
    Image image;
    image.width = _width;
    image.height = _height;
    image.pixels.resize(size_t(_width) * _height * 4);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, _framebuffer);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, _width, _height, GL_RGBA, GL_UNSIGNED_BYTE, image.pixels.data());
    // GL's rows run bottom-up; pictures top-down.
    const size_t row = size_t(_width) * 4;
    std::vector<uint8_t> swap(row);
    // Rows are swapped in pairs from the outside in. With 5 rows, 0 goes with 4 and 1 with 3, and
    // the middle row stays where it is.
    for (int y = 0; y < _height / 2; ++y) {
        uint8_t* a = image.pixels.data() + y * row;
        uint8_t* b = image.pixels.data() + (_height - 1 - y) * row;
        std::memcpy(swap.data(), a, row);
        std::memcpy(a, b, row);
        std::memcpy(b, swap.data(), row);
    }
    return image;
}

void RenderTarget::BlitToWindow(int windowWidth, int windowHeight) const {
    glBindFramebuffer(GL_READ_FRAMEBUFFER, _framebuffer);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glBlitFramebuffer(0, 0, _width, _height, 0, 0, windowWidth, windowHeight, GL_COLOR_BUFFER_BIT, GL_LINEAR);
    // The blit left the window's framebuffer bound for drawing; this binds the target again for
    // both reading and drawing.
    glBindFramebuffer(GL_FRAMEBUFFER, _framebuffer);
}

} // namespace Host::Desktop
