// Runs the engine with a picture: in a window when there is a display, or
// offscreen (no display needed) to write a screenshot after N frames.
//
//   --screenshot FILE   render offscreen and write the last frame as PNG
//   --frames N          stop after N frames (a screenshot run defaults to 60)
//   --size WxH          picture or window size in pixels (1280x720)
//
// Each frame: the engine runs one frame (its render stage gathers the
// scene), then the UI is added and everything is drawn. In a window, keys
// and the left mouse button (as a touch) go to the input host, mouse presses
// also to the UI as pointer presses; closing the window ends the run.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace Host {
class Engine;
class RenderStage;
} // namespace Host

namespace Host::Desktop {

struct Options {
    std::string screenshotPath;
    int64_t frames = -1;
    int width = 1280;
    int height = 720;
    std::string title = "Kestrine";
};

// Reads the flags above, leaving the others alone; false (and `error`) on a
// flag with a missing or bad value.
[[nodiscard]] bool ParseOptions(int argc, char** argv, Options& options, std::string& error);
// Whether a flag (which takes a value) is one of the above, for the app's own parser.
bool IsDesktopFlag(std::string_view flag);
// Whether a window can be opened ($DISPLAY or $WAYLAND_DISPLAY is set).
bool HasDisplay();

// Installs nothing: the stage must already be installed in the engine.
// Returns the process exit code (0, or 1 when no GL or the PNG failed).
int Run(Engine& engine, RenderStage& stage, const Options& options);

} // namespace Host::Desktop
