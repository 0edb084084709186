// A thread with its own GL context (sharing the main context's objects) that
// draws the frame's meshes touching one band of the screen into the main
// target's own colour and depth buffers. The software rasteriser works out
// vertices and sets up triangles on the thread that submits them: several
// bands submitted at once share that work out.
#pragma once

#include "host/desktop/DrawCounters.h"
#include "host/desktop/MeshPass.h"
#include "host/desktop/SharedContext.h"

#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

namespace Host::Desktop {

// What a framebuffer draws into: the 2D textures of its colour and depth attachments.
struct TargetAttachments {
    unsigned colorName = 0;
    unsigned depthPoint = 0, depthName = 0; // depth or depth-stencil
    // Those of the bound draw framebuffer; false for the window's own, or
    // one with a renderbuffer or an unusual attachment.
    static bool OfBound(TargetAttachments& out);
};

struct BandJob {
    const DrawList* list = nullptr;
    const MeshQueue* queue = nullptr;
    bool precull = false;
    bool fogPerMode = true;
    ScreenRect band;
    int width = 0, height = 0;
    TargetAttachments target;
    void* ready = nullptr; // a fence of the main context: its uploads and earlier drawing are done
};

class BandWorker {
public:
    // The main context current; null when no context can be shared or the
    // worker's programs do not build.
    static std::unique_ptr<BandWorker> Start();
    ~BandWorker();
    BandWorker(const BandWorker&) = delete;
    BandWorker& operator=(const BandWorker&) = delete;

    void Begin(const BandJob& job); // the job's data lives until Wait returns
    // Until the band is drawn and finished; false if it could not be (the caller draws it).
    bool Wait();
    const DrawCounters& Counters() const { return _counters; }

private:
    BandWorker() = default;
    void Run();
    bool Setup();
    bool Bind(const BandJob& job);
    void Teardown();

    std::unique_ptr<SharedContext> _context;
    std::thread _thread;
    std::mutex _mutex;
    std::condition_variable _wake;
    enum class State { Starting, Idle, Working, Done, Failed, Stopping } _state = State::Starting;
    bool _ok = false;
    BandJob _job;

    UniformLocations _uniforms;
    DrawCounters _counters;
    MeshPass _pass{_uniforms, _counters};
    MeshPrograms _programs;
    unsigned _instanceVbo = 0, _scratchVao = 0, _framebuffer = 0;
};

} // namespace Host::Desktop
