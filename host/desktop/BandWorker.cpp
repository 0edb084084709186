/*
 * Draws one band of a frame on a second thread, in a GL context that shares objects with the main
 * one. Start launches the thread and waits until its setup has succeeded or failed; after that
 * each Begin is paired with one Wait. Jobs and results are handed over through `_state` under
 * `_mutex`, with one condition variable serving both directions. For a job the worker waits on the
 * main context's fence, attaches the target's textures to its own framebuffer, clears and draws
 * inside the band, and finishes the GL work before it reports.
 */
#include "host/desktop/BandWorker.h"

#include "host/desktop/Gl.h"

namespace Host::Desktop {
namespace {

bool Attachment(GLenum point, unsigned& name) {
    GLint kind = GL_NONE, object = 0;
    glGetFramebufferAttachmentParameteriv(GL_DRAW_FRAMEBUFFER, point, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE, &kind);
    // Textures only: Mesa keeps one drawing surface per renderbuffer, which
    // two contexts drawing into it at once would fight over.
    if (kind != GL_TEXTURE) return false;
    glGetFramebufferAttachmentParameteriv(GL_DRAW_FRAMEBUFFER, point, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME, &object);
    // Only level 0 of a plain 2D texture is attached the same way elsewhere.
    GLint level = -1, face = 0;
    glGetFramebufferAttachmentParameteriv(GL_DRAW_FRAMEBUFFER, point, GL_FRAMEBUFFER_ATTACHMENT_TEXTURE_LEVEL, &level);
    glGetFramebufferAttachmentParameteriv(GL_DRAW_FRAMEBUFFER, point, GL_FRAMEBUFFER_ATTACHMENT_TEXTURE_CUBE_MAP_FACE,
                                          &face);
    if (level != 0 || face != 0) return false;
    name = static_cast<unsigned>(object);
    return name != 0;
}

void Attach(GLenum point, unsigned name) { glFramebufferTexture2D(GL_FRAMEBUFFER, point, GL_TEXTURE_2D, name, 0); }

} // namespace

bool TargetAttachments::OfBound(TargetAttachments& out) {
    GLint bound = 0;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &bound);
    // 0 is the window's own framebuffer, which has no textures to attach elsewhere.
    if (bound == 0) return false;
    TargetAttachments t;
    if (!Attachment(GL_COLOR_ATTACHMENT0, t.colorName)) return false;
    t.depthPoint = GL_DEPTH_ATTACHMENT;
    if (!Attachment(GL_DEPTH_ATTACHMENT, t.depthName)) {
        t.depthPoint = GL_DEPTH_STENCIL_ATTACHMENT;
        if (!Attachment(GL_DEPTH_STENCIL_ATTACHMENT, t.depthName)) return false;
    }
    // Written only when both attachments qualify; on failure the caller's value is unchanged.
    out = t;
    return true;
}

std::unique_ptr<BandWorker> BandWorker::Start() {
    std::unique_ptr<BandWorker> worker(new BandWorker());
    worker->_context = SharedContext::CreateFromCurrent();
    if (!worker->_context) return nullptr;
    worker->_thread = std::thread([w = worker.get()] { w->Run(); });
    std::unique_lock lock(worker->_mutex);
    worker->_wake.wait(lock, [&] { return worker->_state != State::Starting; });
    if (worker->_state == State::Failed) {
        lock.unlock();
        // After a failure the worker leaves Run by itself, so no Stopping is needed; the join also
        // waits for its Teardown.
        worker->_thread.join();
        return nullptr;
    }
    return worker;
}

BandWorker::~BandWorker() {
    // There is no thread when the context could not be created, or when Start has already joined
    // it.
    if (!_thread.joinable()) return;
    {
        std::lock_guard lock(_mutex);
        // A begun job must have been waited for by now: a worker still drawing would put Done over
        // Stopping, and the join would not return.
        _state = State::Stopping;
    }
    _wake.notify_all();
    _thread.join();
}

void BandWorker::Begin(const BandJob& job) {
    {
        std::lock_guard lock(_mutex);
        _job = job;
        _state = State::Working;
    }
    _wake.notify_all();
}

bool BandWorker::Wait() {
    std::unique_lock lock(_mutex);
    _wake.wait(lock, [&] { return _state == State::Done; });
    // Ready for the next Begin. A second Wait without one would block, as nothing sets Done again.
    _state = State::Idle;
    return _ok;
}

void BandWorker::Run() {
    if (!_context->MakeCurrent()) {
        {
            std::lock_guard lock(_mutex);
            _state = State::Failed;
        }
        _wake.notify_all();
        return;
    }
    const bool ready = Setup();
    {
        std::lock_guard lock(_mutex);
        _state = ready ? State::Idle : State::Failed;
    }
    _wake.notify_all();
    if (!ready) {
        Teardown();
        return;
    }
    for (;;) {
        BandJob job;
        {
            std::unique_lock lock(_mutex);
            _wake.wait(lock, [&] { return _state == State::Working || _state == State::Stopping; });
            if (_state == State::Stopping) break;
            job = _job;
        }
        // Flags of 0 flush nothing, so the main context must have flushed its fence before Begin,
        // or this wait may not end.
        glClientWaitSync(static_cast<GLsync>(job.ready), 0, GL_TIMEOUT_IGNORED);
        _counters.Reset();
        const bool ok = Bind(job);
        if (ok) {
            const ScreenRect& b = job.band;
            // The viewport covers the whole target, so vertices land where they would in a full
            // draw; only the scissor limits clearing and drawing to the band.
            glViewport(0, 0, job.width, job.height);
            glEnable(GL_SCISSOR_TEST);
            glScissor(b.x0, b.y0, b.x1 - b.x0, b.y1 - b.y0);
            const Color& bg = job.list->camera.background;
            glClearColor(bg.r, bg.g, bg.b, 1.0f);
            glClearDepth(1.0);
            glDepthMask(GL_TRUE);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            _pass.SetFogPerMode(job.fogPerMode);
            _pass.Draw(*job.list, *job.queue, job.precull, b);
            glDisable(GL_SCISSOR_TEST);
            glBindVertexArray(0);
        }
        // The results must be complete in the shared textures before Done lets the main thread go
        // on with them.
        glFinish();
        {
            std::lock_guard lock(_mutex);
            _ok = ok;
            _state = State::Done;
        }
        _wake.notify_all();
    }
    Teardown();
}

bool BandWorker::Setup() {
    std::string log;
    if (!_programs.Link(log, FogModeOf(RenderSettingsData{}))) return false;
    glGenBuffers(1, &_instanceVbo);
    // Vertex arrays and framebuffers are not shared between contexts, so the worker needs its own.
    glGenVertexArrays(1, &_scratchVao);
    glGenFramebuffers(1, &_framebuffer);
    _pass.SetContext(_programs, _instanceVbo, false, _scratchVao);
    return true;
}

bool BandWorker::Bind(const BandJob& job) {
    // Attached anew each frame: a name can come back for a new buffer, while
    // this framebuffer would still hold the deleted one.
    glBindFramebuffer(GL_FRAMEBUFFER, _framebuffer);
    const TargetAttachments& t = job.target;
    Attach(GL_COLOR_ATTACHMENT0, t.colorName);
    // Empties the other kind of depth point, which an earlier job may have filled. It must come
    // before the attach below: clearing depth-stencil afterwards would remove the depth texture
    // too.
    Attach(t.depthPoint == GL_DEPTH_ATTACHMENT ? GL_DEPTH_STENCIL_ATTACHMENT : GL_DEPTH_ATTACHMENT, 0);
    Attach(t.depthPoint, t.depthName);
    return glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
}

void BandWorker::Teardown() {
    _programs.Delete();
    // After a failed Setup these names are still 0, which GL ignores.
    glDeleteBuffers(1, &_instanceVbo);
    glDeleteVertexArrays(1, &_scratchVao);
    glDeleteFramebuffers(1, &_framebuffer);
    glFinish();
    _context->Release();
}

} // namespace Host::Desktop
