// The desktop window: SDL2 with an OpenGL 3.3 core context and vsync.
#pragma once

#include <memory>
#include <string>

union SDL_Event;

namespace Host::Desktop {

class Window {
public:
    // Null, with the reason in `error`, when there is no display or no GL 3.3.
    static std::unique_ptr<Window> Open(const std::string& title, int width, int height, bool hidden,
                                        std::string* error);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // Size of the drawable area in pixels.
    int Width() const;
    int Height() const;
    // False when no event is waiting.
    bool Poll(SDL_Event& event);
    void Present();

private:
    Window() = default;
    void* _window = nullptr;
    void* _context = nullptr;
};

} // namespace Host::Desktop
