#pragma once
// Thread priorities: work nobody waits for runs only when nothing else wants the processor, and work made beside
// the frames (a place being opened, its pipelines) yields to the frames.

namespace lum::os {

// Lowers the calling thread to the least priority the system gives; false when the system refused.
bool lowestPriorityForThisThread();

// The niceness of work beside frames drawn at `framesNiceness`: a few steps below them, within the least.
int nicenessBeneath(int framesNiceness);

// Lowers the calling thread below the program's frames (drawn on the process's first thread) unless it already
// runs lower; false when the system refused.
bool beneathFramesForThisThread();

// Whether the calling thread was put beneath the frames (the threads it starts inherit the niceness, not this).
bool thisThreadIsBeneathFrames();

// How many threads work beside the frames may keep busy at once on `processors`: one fewer than the frames may
// use, at least one.
unsigned threadsBesideFrames(unsigned processors);

}  // namespace lum::os
