/*
 * Runs the steps of an image chain as GL blits and full-screen draws, then binds the starting
 * framebuffer again. Run records that framebuffer as the picture, and steps resolve their image
 * ids to surfaces: source and destination both mean the picture, other ids get a pool image on
 * first use. Indices into the pool, not pointers, are kept during a run because taking an image
 * can grow the pool. Initialize has to succeed first, since without the blur program Run draws
 * nothing. Pool images outlive the run and are marked free at its end.
 */
#include "host/desktop/ImagePass.h"

#include "host/desktop/Gl.h"
#include "host/desktop/ShaderProgram.h"
#include "host/log/Log.h"

#include <string_view>

namespace Host::Desktop {
namespace {

// A triangle over the whole target from three vertex ids, no buffers.
const char* const FullScreenVertex = R"(#version 330 core
out vec2 vUv;
void main() {
    vec2 corner = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
    vUv = corner;
    gl_Position = vec4(corner * 2.0 - 1.0, 0.0, 1.0);
}
)";

// Nine texels of binomial weights in five bilinear fetches; uStep is one
// texel along the pass's axis times the blur scale.
const char* const BlurFragment = R"(#version 330 core
in vec2 vUv;
uniform sampler2D uImage;
uniform vec2 uStep;
out vec4 fragColor;
void main() {
    vec3 sum = texture(uImage, vUv).rgb * 0.2270270270;
    vec2 near = uStep * 1.3846153846, far = uStep * 3.2307692308;
    sum += (texture(uImage, vUv + near).rgb + texture(uImage, vUv - near).rgb) * 0.3162162162;
    sum += (texture(uImage, vUv + far).rgb + texture(uImage, vUv - far).rgb) * 0.0702702703;
    fragColor = vec4(sum, 1.0);
}
)";

constexpr std::string_view kBlurShader = "Blur";

// The four switches a run turns off, kept so the caller's own settings come back afterwards.
struct SavedState {
    GLboolean depthTest, blend, cull, scissor;
    static SavedState Take() {
        return {glIsEnabled(GL_DEPTH_TEST), glIsEnabled(GL_BLEND), glIsEnabled(GL_CULL_FACE),
                glIsEnabled(GL_SCISSOR_TEST)};
    }
    static void Set(GLenum cap, GLboolean on) {
        if (on)
            glEnable(cap);
        else
            glDisable(cap);
    }
    void Restore() const {
        Set(GL_DEPTH_TEST, depthTest);
        Set(GL_BLEND, blend);
        Set(GL_CULL_FACE, cull);
        Set(GL_SCISSOR_TEST, scissor);
    }
};

} // namespace

// Needs the context current; GL ignores the zero names left by an Initialize that failed.
ImagePass::~ImagePass() {
    for (const Pooled& image : _pool) {
        glDeleteFramebuffers(1, &image.framebuffer);
        glDeleteTextures(1, &image.texture);
    }
    glDeleteProgram(_blurProgram);
    glDeleteVertexArrays(1, &_vao);
}

bool ImagePass::Initialize(std::string& log) {
    _blurProgram = LinkShaderProgram(FullScreenVertex, BlurFragment, log);
    if (!_blurProgram) return false;
    _imageLocation = glGetUniformLocation(_blurProgram, "uImage");
    _stepLocation = glGetUniformLocation(_blurProgram, "uStep");
    // The triangle has no vertex attributes, but a core profile draws only with a vertex array
    // bound.
    glGenVertexArrays(1, &_vao);
    return true;
}

GraphicsDevice ImagePass::CurrentDevice() {
    GraphicsDevice device;
    if (const GLubyte* name = glGetString(GL_RENDERER)) device.name = reinterpret_cast<const char*>(name);
    device.halfFloatRenders = true; // RGBA16F is a required render format of GL 3.3
    return device;
}

// Reuses a free image of the same size and format, or makes one. Formats other than RgbaHalf are
// stored and matched as Rgba8. It binds a texture and may bind a framebuffer, so callers set their
// own bindings afterwards.
int ImagePass::Acquire(const ImageDesc& desc) {
    const ImageFormat format = desc.format == ImageFormat::RgbaHalf ? ImageFormat::RgbaHalf : ImageFormat::Rgba8;
    int found = -1;
    for (size_t i = 0; i < _pool.size() && found < 0; ++i) {
        const Pooled& p = _pool[i];
        if (!p.inUse && p.width == desc.width && p.height == desc.height && p.format == format)
            found = static_cast<int>(i);
    }
    if (found < 0) {
        Pooled image;
        image.width = desc.width;
        image.height = desc.height;
        image.format = format;
        glGenTextures(1, &image.texture);
        glBindTexture(GL_TEXTURE_2D, image.texture);
        if (format == ImageFormat::RgbaHalf)
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA16F, desc.width, desc.height, 0, GL_RGBA, GL_HALF_FLOAT, nullptr);
        else
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, desc.width, desc.height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glGenFramebuffers(1, &image.framebuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, image.framebuffer);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, image.texture, 0);
        _pool.push_back(image);
        found = static_cast<int>(_pool.size() - 1);
    }
    Pooled& image = _pool[static_cast<size_t>(found)];
    image.inUse = true;
    // The filter is not part of the match, so it is set on each acquire: a reused image may carry
    // its last user's. A new texture needs it too, as GL's default minifying filter expects
    // mipmaps.
    const GLint filter = desc.filter == ImageFilter::Point ? GL_NEAREST : GL_LINEAR;
    glBindTexture(GL_TEXTURE_2D, image.texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    return found;
}

// Returned by value, since a later Acquire may move the pool's entries.
ImagePass::Surface ImagePass::SurfaceOf(ImageId id) {
    if (id == ImageChain::kSource || id == ImageChain::kDestination) return {_picture, _pictureTex, _width, _height};
    int& bound = _bound[static_cast<size_t>(id)];
    if (bound < 0) bound = Acquire(_chain->Desc(id));
    const Pooled& image = _pool[static_cast<size_t>(bound)];
    return {image.framebuffer, image.texture, image.width, image.height};
}

// Sizes may differ, and the blit then scales. With one framebuffer on both sides, as from source
// to destination, there is nothing to do, and a blit onto itself would be undefined.
void ImagePass::Copy(const Surface& from, const Surface& to) {
    if (from.framebuffer == to.framebuffer) return;
    glBindFramebuffer(GL_READ_FRAMEBUFFER, from.framebuffer);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, to.framebuffer);
    glBlitFramebuffer(0, 0, from.width, from.height, 0, 0, to.width, to.height, GL_COLOR_BUFFER_BIT, GL_LINEAR);
}

void ImagePass::Draw(const Surface& from, const Surface& to, const ImageStep& step) {
    if (step.material->shader != kBlurShader) {
        if (!_warnedShader)
            Log::Warning("Renderer: no image shader \"" + step.material->shader + "\"; the image is copied unchanged");
        _warnedShader = true;
        Copy(from, to);
        return;
    }
    static const int scaleId = Material::PropertyToID("_BlurScale");
    const float scale = step.material->GetFloat(scaleId, 1.0f);
    glBindFramebuffer(GL_FRAMEBUFFER, to.framebuffer);
    glViewport(0, 0, to.width, to.height);
    glUseProgram(_blurProgram);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, from.texture);
    glUniform1i(_imageLocation, 0);
    // Texture coordinates run from 0 to 1, so the step in texels is divided by the size: scale 2
    // on a source 400 wide gives 0.005. Any pass other than 0 blurs along y.
    if (step.pass == 0)
        glUniform2f(_stepLocation, scale / static_cast<float>(from.width), 0.0f);
    else
        glUniform2f(_stepLocation, 0.0f, scale / static_cast<float>(from.height));
    glBindVertexArray(_vao);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    ++_passes;
}

void ImagePass::Run(const ImageChain& chain, int width, int height) {
    _passes = 0;
    if (chain.LeavesPictureAsDrawn() || !_blurProgram) return;
    // Emptied before this run takes any index into the pool: 16 images are still kept, a 17th
    // clears them all at the next run.
    if (_pool.size() > kMaxPooled) {
        // Sizes left over from earlier window sizes.
        for (const Pooled& image : _pool) {
            glDeleteFramebuffers(1, &image.framebuffer);
            glDeleteTextures(1, &image.texture);
        }
        _pool.clear();
    }
    GLint bound = 0;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &bound);
    _picture = static_cast<unsigned>(bound);
    _pictureTex = 0;
    // The default framebuffer has no texture to sample; an attachment that is not a texture leaves
    // the name 0 as well.
    if (_picture != 0) {
        GLint type = GL_NONE, name = 0;
        glGetFramebufferAttachmentParameteriv(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0,
                                              GL_FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE, &type);
        if (type == GL_TEXTURE)
            glGetFramebufferAttachmentParameteriv(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0,
                                                  GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME, &name);
        _pictureTex = static_cast<unsigned>(name);
    }
    _width = width;
    _height = height;
    _chain = &chain;
    // No id has a pool image yet; SurfaceOf takes one when it meets -1.
    _bound.fill(-1);
    _pictureCopy = -1;
    const SavedState saved = SavedState::Take();
    // Any of these could drop or mix pixels of the full-screen triangle, and the scissor would cut
    // the blits too.
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glDisable(GL_SCISSOR_TEST);

    const Surface picture{_picture, _pictureTex, _width, _height};
    for (const ImageStep& step : chain.Steps()) {
        switch (step.kind) {
        case ImageStep::Kind::Copy:
            Copy(SurfaceOf(step.source), SurfaceOf(step.destination));
            break;
        case ImageStep::Kind::Pass: {
            Surface from = SurfaceOf(step.source);
            if (from.framebuffer == picture.framebuffer) {
                // A pass reads the picture from a copy: it may draw onto the
                // picture, and the picture itself is filtered point by point.
                if (_pictureCopy < 0) {
                    ImageDesc desc;
                    desc.width = _width;
                    desc.height = _height;
                    _pictureCopy = Acquire(desc);
                    const Pooled& copy = _pool[static_cast<size_t>(_pictureCopy)];
                    Copy(picture, {copy.framebuffer, copy.texture, copy.width, copy.height});
                }
                const Pooled& copy = _pool[static_cast<size_t>(_pictureCopy)];
                from = {copy.framebuffer, copy.texture, copy.width, copy.height};
            }
            // The source surface is a copied value, so resolving the destination may grow the pool
            // without harm. Both are resolved before Draw binds its target, because Acquire binds
            // framebuffers of its own.
            Draw(from, SurfaceOf(step.destination), step);
            break;
        }
        case ImageStep::Kind::Discard:
            break; // what is drawn next overwrites it whole
        // Frees the image for later temporaries of the same run, so a long chain can go round a
        // few textures. An id that was not used has no image to free.
        case ImageStep::Kind::Release:
            if (const int index = _bound[static_cast<size_t>(step.source)]; index >= 0)
                _pool[static_cast<size_t>(index)].inUse = false;
            break;
        }
    }
    // Also frees the picture copy and temporaries the chain did not release, so the next run can
    // reuse them.
    for (Pooled& image : _pool) image.inUse = false;
    _chain = nullptr;
    // GL_FRAMEBUFFER sets both the read and the draw binding, which Copy may have left on
    // different framebuffers.
    glBindFramebuffer(GL_FRAMEBUFFER, _picture);
    glViewport(0, 0, _width, _height);
    glBindVertexArray(0);
    saved.Restore();
}

} // namespace Host::Desktop
