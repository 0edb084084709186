/*
 * Makes a second context in the share group of the one current on the calling thread, which stays
 * current there. The new one is then bound by MakeCurrent on the thread that draws with it, and
 * let go by Release on that same thread before destruction. The display is borrowed, so it is
 * never terminated here.
 */
#include "host/desktop/SharedContext.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>

namespace Host::Desktop {

std::unique_ptr<SharedContext> SharedContext::CreateFromCurrent() {
    EGLDisplay display = eglGetCurrentDisplay();
    EGLContext current = eglGetCurrentContext();
    if (display == EGL_NO_DISPLAY || current == EGL_NO_CONTEXT) return nullptr;
    EGLint id = 0;
    EGLConfig config = EGL_NO_CONFIG_KHR;
    // The new context takes the current one's config, as EGL may refuse to share between contexts
    // whose configs do not match. An id of 0 means the current one has no config either.
    if (eglQueryContext(display, current, EGL_CONFIG_ID, &id) && id != 0) {
        const EGLint wanted[] = {EGL_CONFIG_ID, id, EGL_NONE};
        EGLint found = 0;
        if (!eglChooseConfig(display, wanted, &config, 1, &found) || found != 1) config = EGL_NO_CONFIG_KHR;
    }
    const EGLint attributes[] = {
        EGL_CONTEXT_MAJOR_VERSION,           3,       EGL_CONTEXT_MINOR_VERSION, 3, EGL_CONTEXT_OPENGL_PROFILE_MASK,
        EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT, EGL_NONE};
    EGLContext context = eglCreateContext(display, config, current, attributes);
    if (context == EGL_NO_CONTEXT) return nullptr;
    std::unique_ptr<SharedContext> result(new SharedContext());
    result->_display = display;
    result->_context = context;
    return result;
}

SharedContext::~SharedContext() { eglDestroyContext(_display, _context); }

bool SharedContext::MakeCurrent() {
    // The bound API is per thread.
    if (!eglBindAPI(EGL_OPENGL_API)) return false;
    return eglMakeCurrent(_display, EGL_NO_SURFACE, EGL_NO_SURFACE, _context) == EGL_TRUE;
}

void SharedContext::Release() { eglMakeCurrent(_display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT); }

} // namespace Host::Desktop
