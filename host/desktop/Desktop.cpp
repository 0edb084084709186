/*
 * Turns parsed options into either one PNG or a live window, both driven through the local Frame
 * class. Frame runs the engine, appends the UI to the stage's draw list and rasterizes that list
 * into a RenderTarget, which is then read back to a file or blitted to the window. The window loop
 * first feeds SDL events to the scene's input module and the UI pointer, so a frame sees the input
 * that came before it. Frame needs a current GL context and a successful Initialize before its
 * first Step.
 */
#include "host/desktop/Desktop.h"

#include "host/desktop/Gl.h"
#include "host/desktop/GlRenderer.h"
#include "host/desktop/OffscreenContext.h"
#include "host/desktop/RenderTarget.h"
#include "host/desktop/UiDrawBuilder.h"
#include "host/desktop/Window.h"
#include "host/input/InputModule.h"
#include "host/log/Log.h"
#include "host/render/RenderStage.h"
#include "host/scene/Engine.h"
#include "host/ui/Screen.h"
#include "host/ui/UIInput.h"

#include <SDL2/SDL.h>

#include <charconv>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace Host::Desktop {
namespace {

// Takes the whole text or nothing: "60" gives 60, while "60f", " 60", "+60", an empty text and a
// number too big for int64_t fail. Negative numbers pass, so callers check the range.
bool ParseInt(const char* text, int64_t& out) {
    const char* end = text + std::strlen(text);
    auto [ptr, ec] = std::from_chars(text, end, out);
    return ec == std::errc() && ptr == end;
}

// Maps runs by their offset, so SDL_SCANCODE_C, two past A, becomes Key::A + 2. This holds only
// while the Key enumerators of a run stay in the same unbroken order as SDL's.
Key KeyFromScancode(SDL_Scancode code) {
    if (code >= SDL_SCANCODE_A && code <= SDL_SCANCODE_Z)
        return static_cast<Key>(static_cast<int>(Key::A) + (code - SDL_SCANCODE_A));
    if (code >= SDL_SCANCODE_1 && code <= SDL_SCANCODE_9)
        return static_cast<Key>(static_cast<int>(Key::Digit1) + (code - SDL_SCANCODE_1));
    if (code >= SDL_SCANCODE_F1 && code <= SDL_SCANCODE_F12)
        return static_cast<Key>(static_cast<int>(Key::F1) + (code - SDL_SCANCODE_F1));
    switch (code) {
    // SDL places 0 after 9, not before 1, so it cannot join the digit run above.
    case SDL_SCANCODE_0:
        return Key::Digit0;
    case SDL_SCANCODE_SPACE:
        return Key::Space;
    case SDL_SCANCODE_RETURN:
        return Key::Enter;
    case SDL_SCANCODE_ESCAPE:
        return Key::Escape;
    case SDL_SCANCODE_TAB:
        return Key::Tab;
    case SDL_SCANCODE_BACKSPACE:
        return Key::Backspace;
    case SDL_SCANCODE_GRAVE:
        return Key::Backquote;
    case SDL_SCANCODE_LSHIFT:
        return Key::LeftShift;
    case SDL_SCANCODE_LCTRL:
        return Key::LeftControl;
    case SDL_SCANCODE_UP:
        return Key::Up;
    case SDL_SCANCODE_DOWN:
        return Key::Down;
    case SDL_SCANCODE_LEFT:
        return Key::Left;
    case SDL_SCANCODE_RIGHT:
        return Key::Right;
    default:
        return Key::Unknown;
    }
}

// Window events as the input host's abstract events (mouse = a touch) and
// as UI pointer presses. Screen points have their origin at the lower-left.
void Feed(const SDL_Event& event, int height, Engine& engine, UIInput& pointer) {
    // Looked up again for each event; with no module in the scene the queued events are dropped,
    // but quitting and UI presses still work.
    InputModule* module = InputModule::Find(engine.GetScene());
    auto queue = [&](const InputEvent& e) {
        if (module) module->Input().Queue(e);
    };
    switch (event.type) {
    case SDL_QUIT:
        engine.RequestQuit();
        break;
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
        // SDL repeats key-down while a key is held; only the first press is passed on.
        if (event.key.repeat) break;
        const Key key = KeyFromScancode(event.key.keysym.scancode);
        if (key != Key::Unknown) queue(event.type == SDL_KEYDOWN ? InputEvent::KeyDown(key) : InputEvent::KeyUp(key));
        break;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        if (event.button.button != SDL_BUTTON_LEFT) break;
        // SDL counts y down from the top, so it is flipped: in a window 720 high, a click at y 0
        // becomes 720 and one at y 700 becomes 20.
        const Vector2 point(static_cast<float>(event.button.x), static_cast<float>(height - event.button.y));
        const bool down = event.type == SDL_MOUSEBUTTONDOWN;
        queue(InputEvent::Mouse(down ? InputEvent::Type::MouseDown : InputEvent::Type::MouseUp, point));
        if (down)
            pointer.PointerDown(point, Input::kMouseFingerId);
        else
            pointer.PointerUp(point, Input::kMouseFingerId);
        break;
    }
    case SDL_MOUSEMOTION:
        // Motion counts only while the left button is held, since the mouse stands for a finger
        // touching the screen. The UI pointer gets presses and releases but no moves.
        if (event.motion.state & SDL_BUTTON_LMASK)
            queue(InputEvent::Mouse(InputEvent::Type::MouseMove, Vector2(static_cast<float>(event.motion.x),
                                                                         static_cast<float>(height - event.motion.y))));
        break;
    case SDL_WINDOWEVENT:
        if (event.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) queue(InputEvent::Focus(true));
        if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) queue(InputEvent::Focus(false));
        if (event.window.event == SDL_WINDOWEVENT_MINIMIZED) queue(InputEvent::Pause(true));
        if (event.window.event == SDL_WINDOWEVENT_RESTORED) queue(InputEvent::Pause(false));
        break;
    default:
        break;
    }
}

class Frame {
public:
    // Keeps references only: the engine and stage must outlive the Frame.
    Frame(Engine& engine, RenderStage& stage) : _engine(engine), _stage(stage) {}

    bool Initialize(std::string& error) {
        _renderer.SetSubmitBands(GlRenderer::DefaultSubmitBands());
        if (!_renderer.Initialize(&error)) return false;
        _stage.SetDevice(ImagePass::CurrentDevice());
        return true;
    }

    // Runs one engine frame and draws it into a target of this size; with
    // `rasterize` off the frame's draw list is built (the game sees the same
    // frame) and kept for Rasterize.
    void Step(double delta, int width, int height, bool rasterize = true) {
        // The first step always lands here, as there is no target yet. The screen size and
        // viewport change before RunFrame, so the game already sees the new size in the frame
        // drawn at it.
        if (!_target || _target->Width() != width || _target->Height() != height) {
            _target = std::make_unique<RenderTarget>(width, height);
            Screen::SetSize(width, height);
            _stage.SetViewport(width, height);
        }
        _engine.RunFrame(delta);
        DrawList& list = _stage.Frame();
        // Collected after RunFrame, so the UI shows what this frame's logic left, and appended
        // after the scene's own entries.
        AppendUi(UIDrawList::Collect(_engine.GetScene()), width, height, list);
        // Borrowed from the stage, not copied: it must be drawn before the next step, which
        // replaces it.
        _built = &list;
        if (rasterize) Rasterize(width, height);
    }
    // Draws the last frame's list (once per step is enough).
    void Rasterize(int width, int height) {
        // Does nothing before the first step or when the list has already been drawn, since
        // drawing clears `_built`.
        if (!_built || !_target) return;
        _target->Bind();
        _renderer.Draw(*_built, width, height);
        _built = nullptr;
    }
    // Valid only after a Step, which creates the target.
    RenderTarget& Target() { return *_target; }

private:
    Engine& _engine;
    RenderStage& _stage;
    GlRenderer _renderer;
    std::unique_ptr<RenderTarget> _target;
    DrawList* _built = nullptr; // the stage's list of the last step, not yet drawn
};

int RunScreenshot(Engine& engine, RenderStage& stage, const Options& options) {
    std::string error;
    auto context = OffscreenContext::Create(&error);
    std::unique_ptr<Window> hidden;
    if (!context) {
        // Without EGL a hidden window on the display still renders offscreen.
        std::string windowError;
        // HasDisplay is asked first, so without a display no window is tried and the error names
        // only the offscreen failure.
        if (HasDisplay()) hidden = Window::Open(options.title, options.width, options.height, true, &windowError);
        if (!hidden) {
            Log::Error("Screenshot: no OpenGL available (" + error + (windowError.empty() ? "" : "; " + windowError) +
                       ")");
            return 1;
        }
    }
    // Declared after the context and the hidden window, so it is destroyed before them, while its
    // GL context still exists.
    Frame frame(engine, stage);
    if (!frame.Initialize(error)) {
        Log::Error("Renderer: " + error);
        return 1;
    }
    stage.SetDrawing(true);
    // Both the unset -1 and an explicit 0 become 60, as a picture needs at least one frame.
    const int64_t frames = options.frames > 0 ? options.frames : 60;
    int64_t ran = 0;
    // Only the written frame is rasterized: the ones before it cost most of
    // a long scripted run and nobody sees them.
    // The same fixed steps as a headless run, so one seed gives one picture.
    engine.LockJobSteps();
    // A game that quits early still gets its picture: `ran` counts finished steps, and the last of
    // them is the one rasterized below.
    for (; ran < frames && !engine.QuitRequested(); ++ran)
        frame.Step(Engine::kDefaultHeadlessDelta, options.width, options.height, false);
    // No step means no target, and Target() below would dereference null.
    if (ran == 0) {
        Log::Error("Screenshot: the game quit before its first frame; nothing to write");
        return 1;
    }
    frame.Rasterize(options.width, options.height);
    if (!frame.Target().IsComplete()) {
        Log::Error("Screenshot: the offscreen framebuffer is incomplete");
        return 1;
    }
    if (!WritePng(options.screenshotPath, frame.Target().Read())) return 1;
    Log::Info("Screenshot: " + options.screenshotPath + " (" + std::to_string(options.width) + "x" +
              std::to_string(options.height) + ", " + std::to_string(ran) + " frames)");
    return 0;
}

int RunWindow(Engine& engine, RenderStage& stage, const Options& options) {
    std::string error;
    auto window = Window::Open(options.title, options.width, options.height, false, &error);
    if (!window) {
        Log::Error("Window: " + error);
        return 1;
    }
    Frame frame(engine, stage);
    if (!frame.Initialize(error)) {
        Log::Error("Renderer: " + error);
        return 1;
    }
    engine.SetHeadless(false);
    stage.SetDrawing(true);
    UIInput pointer(engine.GetScene());
    using Clock = std::chrono::steady_clock;
    auto last = Clock::now();
    // A negative frame count runs until quit; 0 ends before the first frame.
    for (int64_t ran = 0; (options.frames < 0 || ran < options.frames) && !engine.QuitRequested(); ++ran) {
        SDL_Event event;
        const int height = window->Height();
        while (window->Poll(event)) Feed(event, height, engine, pointer);
        const auto now = Clock::now();
        // Measured from one loop start to the next, so it includes the sleep at the end of the
        // previous turn.
        const double delta = std::chrono::duration<double>(now - last).count();
        last = now;
        // Read after polling, so a resize handled this turn is drawn at its new size. At least 1
        // each way, so a window of no size still gives a valid target.
        const int width = std::max(window->Width(), 1), h = std::max(window->Height(), 1);
        frame.Step(delta, width, h);
        frame.Target().BlitToWindow(width, h);
        window->Present();
        // Waits until one period after this turn's start, not after its end: at 50 frames a
        // second, 5 ms of work leaves about 15 ms of sleep. A late frame does not wait, and a rate
        // of 0 or less sets no limit here.
        if (const int fps = engine.TargetFrameRate(); fps > 0) {
            const auto next =
                now + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / fps));
            if (Clock::now() < next) std::this_thread::sleep_until(next);
        }
    }
    return 0;
}

} // namespace

bool ParseOptions(int argc, char** argv, Options& options, std::string& error) {
    for (int i = 1; i < argc; ++i) {
        const std::string flag = argv[i];
        // Flags of other parsers are stepped over without an error.
        if (flag != "--screenshot" && flag != "--frames" && flag != "--size") continue;
        if (i + 1 >= argc) {
            error = flag + " needs a value";
            return false;
        }
        const char* value = argv[++i];
        if (flag == "--screenshot") {
            if (!*value) {
                error = "--screenshot needs a file name";
                return false;
            }
            options.screenshotPath = value;
        } else if (flag == "--frames") {
            int64_t frames = 0;
            if (!ParseInt(value, frames) || frames < 0) {
                error = std::string("--frames: not a frame count: ") + value;
                return false;
            }
            options.frames = frames;
        } else {
            const char* x = std::strchr(value, 'x');
            int64_t w = 0, h = 0;
            // "640x480" splits at the first x into 640 and 480. "640x480x2" fails because "480x2"
            // is not wholly a number. The limits are checked on 64 bits, before the casts to int.
            if (!x || !ParseInt(std::string(value, x).c_str(), w) || !ParseInt(x + 1, h) || w < 16 || h < 16 ||
                w > 8192 || h > 8192) {
                error = std::string("--size: expected WIDTHxHEIGHT (16..8192): ") + value;
                return false;
            }
            options.width = static_cast<int>(w);
            options.height = static_cast<int>(h);
        }
    }
    return true;
}

// --frames gives false here, although ParseOptions reads it.
bool IsDesktopFlag(std::string_view flag) { return flag == "--screenshot" || flag == "--size"; }

bool HasDisplay() {
    // A variable that is set but empty counts as no display. Only the environment is read, so
    // opening a window can still fail.
    const char* x = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x && *x) || (wayland && *wayland);
}

int Run(Engine& engine, RenderStage& stage, const Options& options) {
    if (!options.screenshotPath.empty()) return RunScreenshot(engine, stage, options);
    return RunWindow(engine, stage, options);
}

} // namespace Host::Desktop
