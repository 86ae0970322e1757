#pragma once
// The places' table: each place in a process of its own, opened at 1280 by 720 on the software device (so at
// the processor's sizes), drawn for its first frames, then timed against the empty frame with the output pass in
// alternating blocks; one line a place, sorted by the CPU ratio:
//   slug  CPU ratio  wall ratio  CPU ms a frame  peak MiB
namespace lum::bench {

// `names` the slugs to time, every built place when empty; answers the process's exit status.
int placeTable(int framesBefore, int framesABlock, int blocks, int count, char** names);

}  // namespace lum::bench
