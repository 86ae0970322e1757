#pragma once
// Waiting for input with a time-out: the main loop's way of resting while it has nothing to draw.

namespace lum::os {

// Returns when input arrives on any watched source (a quit signal, the display connection once windows
// watch it) or after `milliseconds`, whichever comes first.
void waitForInput(int milliseconds);

// Adds a descriptor whose readiness counts as input (the toolkit's display connection).
void watchForInput(int descriptor);

}  // namespace lum::os
