/*
 * Owns an SDL window and its OpenGL context: opening acquires video, window and context in that
 * order, the destructor releases them in reverse, and the other methods forward to SDL.
 */
#include "host/desktop/Window.h"

#include <SDL2/SDL.h>

namespace Host::Desktop {

std::unique_ptr<Window> Window::Open(const std::string& title, int width, int height, bool hidden, std::string* error) {
    auto fail = [&](const std::string& why) {
        if (error) *error = why + ": " + SDL_GetError();
        return std::unique_ptr<Window>();
    };
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return fail("no video");
    // SDL reads these attributes when it creates the window and context, so they must be set
    // first.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    const Uint32 flags =
        SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | (hidden ? SDL_WINDOW_HIDDEN : 0);
    SDL_Window* window =
        SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height, flags);
    if (!window) {
        // No Window object exists yet to clean up, so each failure path undoes the steps that
        // succeeded.
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return fail("could not open a window");
    }
    SDL_GLContext context = SDL_GL_CreateContext(window);
    if (!context) {
        SDL_DestroyWindow(window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return fail("could not create an OpenGL 3.3 core context");
    }
    // The result is ignored, so a driver that refuses vsync still yields a window.
    SDL_GL_SetSwapInterval(1);
    // The constructor is private, which rules out std::make_unique.
    std::unique_ptr<Window> result(new Window());
    result->_window = window;
    result->_context = context;
    return result;
}

Window::~Window() {
    SDL_GL_DeleteContext(static_cast<SDL_GLContext>(_context));
    SDL_DestroyWindow(static_cast<SDL_Window*>(_window));
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

int Window::Width() const {
    int w = 0, h = 0;
    // Queried on every call, so resizes show up; on a high-DPI display it can exceed the size
    // passed to Open.
    SDL_GL_GetDrawableSize(static_cast<SDL_Window*>(_window), &w, &h);
    return w;
}

int Window::Height() const {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(static_cast<SDL_Window*>(_window), &w, &h);
    return h;
}

bool Window::Poll(SDL_Event& event) { return SDL_PollEvent(&event) != 0; }

void Window::Present() { SDL_GL_SwapWindow(static_cast<SDL_Window*>(_window)); }

} // namespace Host::Desktop
