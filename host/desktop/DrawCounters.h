// What a frame sent to the GPU, and the flushing that keeps the software
// rasteriser's threads busy while the rest of the frame is set up.
#pragma once

#include <cstddef>

namespace Host::Desktop {

struct DrawCounters {
    size_t submitted = 0; // triangles times instances
    size_t drawCalls = 0; // each run of a multi-draw counts
    size_t flushedAt = 0; // `submitted` at the last flush

    void Reset() { *this = {}; }
    // Flushes when enough has been drawn since the last flush (see kTrianglesPerFlush).
    void KeepRasteriserBusy();
};

} // namespace Host::Desktop
