// Plugs rendering into the app's run (host/app/AppRun.h):
// - the render behaviours for content, and the render stage, headless too
//   (visibility callbacks, culling groups and particles need it);
// - the flags --screenshot FILE and --size WxH;
// - the windowed run: with --screenshot, N frames offscreen (60 unless
//   --frames) and the PNG; else a window when a display is present (until
//   closed, or --frames); else headless, saying so.
#pragma once

namespace Host {
struct AppComposition;
} // namespace Host

namespace Host::Desktop {

// Adds to what the composition already does; call after setting its compose.
void AddToComposition(AppComposition& composition);

} // namespace Host::Desktop
