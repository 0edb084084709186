#include "host/desktop/DrawCounters.h"

#include "host/desktop/Gl.h"

namespace Host::Desktop {
namespace {

// The software rasteriser fills pixels only once the draws are flushed, and
// works out vertices on the calling thread: flushing every so many triangles
// lets its threads fill the first part of the frame while the rest is set up.
// Each flush costs a little, so not too often.
constexpr size_t kTrianglesPerFlush = 6000;

} // namespace

void DrawCounters::KeepRasteriserBusy() {
    if (submitted < flushedAt + kTrianglesPerFlush) return;
    glFlush();
    flushedAt = submitted;
}

} // namespace Host::Desktop
