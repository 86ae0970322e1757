#pragma once

namespace lum::win {

// The whole application after the entry: makes everything in its order, runs the main loop, tears everything
// down in its order. Returns the process exit code: 0 after a normal end, 1 when start-up failed.
int run();

}  // namespace lum::win
