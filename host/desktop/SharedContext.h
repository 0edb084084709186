// A GL context sharing its objects (buffers, renderbuffers, programs, syncs)
// with the EGL context current where it is made, with no surface of its own:
// for drawing on another thread. Containers (vertex arrays, framebuffers)
// are not shared; the thread that uses it makes its own.
#pragma once

#include <memory>

namespace Host::Desktop {

class SharedContext {
public:
    // Null when no EGL context is current (an SDL window on GLX, say).
    static std::unique_ptr<SharedContext> CreateFromCurrent();
    ~SharedContext(); // not current anywhere by then
    SharedContext(const SharedContext&) = delete;
    SharedContext& operator=(const SharedContext&) = delete;

    bool MakeCurrent(); // on the calling thread
    void Release();     // from the calling thread

private:
    SharedContext() = default;
    void* _display = nullptr;
    void* _context = nullptr;
};

} // namespace Host::Desktop
