/*
 * Times rows of frames in interleaved blocks and reports wall and process CPU milliseconds a
 * frame. timeInBlocks warms each row, then sums seconds over blocks and scales the sums to
 * milliseconds a frame; printCosts lays them out with ratios to one reference row.
 */
#include "support/FrameCosts.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>

namespace lum::bench {
namespace {

constexpr int kLabelWidth = 46;

// A zero reference answers a ratio of 0 rather than dividing by it.
double ratio(double value, double reference) { return reference > 0 ? value / reference : 0.0; }

}  // namespace

double processCpuSeconds() {
  timespec now{};
  // The process clock counts every thread of the process, the driver's worker threads included.
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + 1e-9 * static_cast<double>(now.tv_nsec);
}

std::vector<FrameCost> timeInBlocks(RenderDevice& device, std::span<const CostRow> rows, int frames, int blocks) {
  // The warm-up runs a quarter of the frames, at least 2, and is not counted.
  for (const CostRow& row : rows) timeFrames(device, row.fill, std::max(frames / 4, 2), row.inFlight);
  std::vector<FrameCost> totals(rows.size());
  for (int block = 0; block < blocks; ++block) {
    for (std::size_t turn = 0; turn < rows.size(); ++turn) {
      // With two rows, block 0 runs row 0 then row 1, block 1 runs row 1 then row 0.
      const std::size_t i = (turn + static_cast<std::size_t>(block)) % rows.size();
      const double cpuBefore = processCpuSeconds();
      const double wall = timeFrames(device, rows[i].fill, frames, rows[i].inFlight);
      totals[i].wallMs += wall;
      totals[i].cpuMs += processCpuSeconds() - cpuBefore;
    }
  }
  // The sums are seconds over all blocks, so 0.6 s over 10 frames and 3 blocks gives 0.6 × 1000 /
  // 30 = 20 ms a frame.
  const double perFrame = 1000.0 / (static_cast<double>(frames) * std::max(blocks, 1));
  for (FrameCost& cost : totals) {
    cost.wallMs *= perFrame;
    cost.cpuMs *= perFrame;
  }
  return totals;
}

void printCosts(std::span<const CostRow> rows, std::span<const FrameCost> costs, std::size_t reference) {
  std::printf("%-*s %9s %10s %10s %10s %10s\n", kLabelWidth, "frame", "in flight", "wall ms", "CPU ms",
              "wall ratio", "CPU ratio");
  for (std::size_t i = 0; i < rows.size() && i < costs.size(); ++i) {
    std::printf("%-*s %9zu %10.2f %10.2f %10.2f %10.2f\n", kLabelWidth, rows[i].what, rows[i].inFlight,
                costs[i].wallMs, costs[i].cpuMs, ratio(costs[i].wallMs, costs[reference].wallMs),
                ratio(costs[i].cpuMs, costs[reference].cpuMs));
  }
  std::printf("ratios are to \"%s\"\n", rows[reference].what);
}

}  // namespace lum::bench
