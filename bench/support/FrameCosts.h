#pragma once
// Frame costs that hold on a shared machine: every row is timed in blocks that alternate with the other rows'
// blocks, so a load that drifts during the run falls on all rows alike, and the process's CPU time (ours and
// the graphics driver's threads) is read beside the wall time, since another program's load lengthens the
// wall time of a frame but not the work it took.
#include <cstddef>
#include <span>
#include <vector>

#include "support/BenchDevice.h"

namespace lum::bench {

struct CostRow {
  const char* what = "";
  FillFrame fill;
  std::size_t inFlight = 2;  // frames submitted and not yet waited for, as the presenter keeps them
};

struct FrameCost {
  double wallMs = 0;  // a frame, over all of the row's blocks
  double cpuMs = 0;
};

// Fills every row's frames once (pipelines, targets and first pictures made), then runs `blocks` rounds in
// which each row times `frames` frames in turn; each round starts one row further on, so no row always
// follows the same one. One cost a row, in order.
std::vector<FrameCost> timeInBlocks(RenderDevice& device, std::span<const CostRow> rows, int frames, int blocks);

// The table: each row's frames in flight, milliseconds a frame of wall and of CPU time, and both as a ratio
// to the row at `reference`.
void printCosts(std::span<const CostRow> rows, std::span<const FrameCost> costs, std::size_t reference);

// The CPU time of the whole process so far, in seconds.
double processCpuSeconds();

}  // namespace lum::bench
