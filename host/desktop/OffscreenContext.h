// A GL 3.3 core context with no window and no display server (Mesa's
// surfaceless EGL platform), for screenshots in CI and for tests.
#pragma once

#include <memory>
#include <string>

namespace Host::Desktop {

class OffscreenContext {
public:
    // Null, with the reason in `error`, when no GL is available.
    static std::unique_ptr<OffscreenContext> Create(std::string* error = nullptr);
    ~OffscreenContext();
    OffscreenContext(const OffscreenContext&) = delete;
    OffscreenContext& operator=(const OffscreenContext&) = delete;

    void MakeCurrent();
    std::string RendererName() const;

private:
    OffscreenContext() = default;
    void* _display = nullptr;
    void* _context = nullptr;
};

} // namespace Host::Desktop
