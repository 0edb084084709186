/*
 * Create opens an EGL display, makes a core context on it and makes that current without a
 * surface, so pictures have to be drawn into a framebuffer object. A step that fails releases what
 * was made before it and returns null with a reason. The context is current when Create returns;
 * MakeCurrent brings it back after another one was used on the thread.
 */
#include "host/desktop/OffscreenContext.h"

#include "host/desktop/Gl.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>

namespace Host::Desktop {
namespace {

// The entry point belongs to an EGL extension and is looked up at run time; a missing one and a
// display that will not initialise both give EGL_NO_DISPLAY.
EGLDisplay OpenDisplay(EGLenum platform) {
    auto getPlatformDisplay =
        reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (!getPlatformDisplay) return EGL_NO_DISPLAY;
    EGLDisplay display = getPlatformDisplay(platform, EGL_DEFAULT_DISPLAY, nullptr);
    if (display == EGL_NO_DISPLAY) return EGL_NO_DISPLAY;
    EGLint major = 0, minor = 0;
    if (!eglInitialize(display, &major, &minor)) return EGL_NO_DISPLAY;
    return display;
}

} // namespace

std::unique_ptr<OffscreenContext> OffscreenContext::Create(std::string* error) {
    auto fail = [&](const char* why) {
        if (error) *error = why;
        return std::unique_ptr<OffscreenContext>();
    };
    // Surfaceless first (no display at all); a device display second.
    EGLDisplay display = OpenDisplay(EGL_PLATFORM_SURFACELESS_MESA);
    if (display == EGL_NO_DISPLAY) display = OpenDisplay(EGL_PLATFORM_DEVICE_EXT);
    if (display == EGL_NO_DISPLAY) return fail("no EGL display (surfaceless or device)");
    // A thread starts out bound to OpenGL ES, and eglCreateContext makes a context for the bound
    // API, so this has to come first.
    if (!eglBindAPI(EGL_OPENGL_API)) {
        eglTerminate(display);
        return fail("EGL has no desktop OpenGL");
    }
    const EGLint attributes[] = {
        EGL_CONTEXT_MAJOR_VERSION,           3,       EGL_CONTEXT_MINOR_VERSION, 3, EGL_CONTEXT_OPENGL_PROFILE_MASK,
        EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT, EGL_NONE};
    EGLContext context = eglCreateContext(display, EGL_NO_CONFIG_KHR, EGL_NO_CONTEXT, attributes);
    if (context == EGL_NO_CONTEXT) {
        eglTerminate(display);
        return fail("could not create an OpenGL 3.3 core context");
    }
    if (!eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, context)) {
        eglDestroyContext(display, context);
        eglTerminate(display);
        return fail("could not make the offscreen context current");
    }
    std::unique_ptr<OffscreenContext> result(new OffscreenContext());
    result->_display = display;
    result->_context = context;
    return result;
}

OffscreenContext::~OffscreenContext() {
    // Released first, because EGL keeps a destroyed context alive while it is current. This leaves
    // the calling thread with no context, even if a different one was current.
    eglMakeCurrent(_display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    eglDestroyContext(_display, _context);
    // The display stays initialised: terminating it unloads Mesa's driver,
    // which the next context in this process would load again, and the
    // driver's own allocations would then show as leaks.
}

void OffscreenContext::MakeCurrent() { eglMakeCurrent(_display, EGL_NO_SURFACE, EGL_NO_SURFACE, _context); }

std::string OffscreenContext::RendererName() const {
    const auto* name = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    return name ? name : "";
}

} // namespace Host::Desktop
