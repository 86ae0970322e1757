/*
 * Builds a table of what each place's frame costs at 1280 by 720. placeTable runs each named
 * place, or every built place, in a forked child of its own: the child opens the place on a bench
 * device, draws its first frames one at a time, times it in blocks against an empty frame with
 * only the output pass, and writes one line of six fields to a pipe. The parent parses that line
 * into a PlaceCost, sorts measured places by CPU ratio from highest to lowest with failures after
 * them, and prints the rows, the median CPU ratio and any place whose first frames took over a
 * second.
 */
#include "PlaceTable.h"

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "effect/LivePlace.h"
#include "effect/RaysCheck.h"
#include "os/PangoText.h"
#include "places/BuiltPlaces.h"
#include "render/vulkan/Frame.h"
#include "render/vulkan/OffscreenOutput.h"
#include "render/vulkan/VulkanDevice.h"
#include "support/BenchDevice.h"
#include "support/FrameCosts.h"
#include "support/TimedPlace.h"

namespace lum::bench {
namespace {

constexpr PixelSize kScreen{1280, 720};

// Filled from the child's line; measured stays false unless the child exited with 0 and all six
// fields parsed. Both ratios are the place's time over the empty frame's.
struct PlaceCost {
  std::string slug;
  double cpuRatio = 0;
  double wallRatio = 0;
  double cpuMs = 0;
  double peakMiB = 0;
  double longestFirstMs = 0;  // the longest of the frames drawn first, each waited for
  bool measured = false;
};

// The process's peak resident size, which Linux reports in kilobytes, hence the division by 1024.
double peakMiB() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return double(usage.ru_maxrss) / 1024.0;
}

// In the child: opens the place, draws its first frames, times it against the empty frame and writes its line.
bool timeOnePlace(const char* slug, int framesBefore, int framesABlock, int blocks, FILE* out) {
  const EffectEntry* entry = nullptr;
  if (!findEffect(slug, entry)) {
    std::fprintf(stderr, "bench-places: %s is not in the registry\n", slug);
    return false;
  }
  std::unique_ptr<RenderDevice> device = makeBenchDevice("bench-places");
  if (!device) return false;
  const win::RaysCheck rays(static_cast<vulkan::VulkanDevice&>(*device), buildFolder() + "/Shaders");
  std::string why;
  std::unique_ptr<vulkan::OffscreenOutput> output = vulkan::OffscreenOutput::make(*device, why);
  if (!output) {
    std::fprintf(stderr, "bench-places: %s\n", why.c_str());
    return false;
  }
  std::unique_ptr<TextRasterizer> text = os::PangoText::make(why);
  win::LivePlace::Services services;
  services.text = text.get();
  std::unique_ptr<TimedPlace> timed = timedPlace(*entry, *device, services, kScreen, kScreen, "bench-places");
  if (!timed) return false;
  bool failed = false;
  std::vector<CostRow> rows;
  rows.push_back({"the empty frame with the output pass", [&](vulkan::Frame& frame) {
                    failed = failed || !output->add(frame, timed->place->picture(), kScreen, nullptr, why);
                  }});
  // `failed` and `why` are shared by reference with both rows, so a failed frame anywhere is seen
  // after the timing.
  rows.push_back({slug, wholeFrame(*timed, *output, kScreen, failed, why)});
  // The frames drawn first one at a time, so that the longest shows any step that holds the frame loop up.
  double longestFirst = 0;
  // Each call times a single frame; the largest is kept in seconds, which the line below
  // multiplies by 1000.
  for (int i = 0; i < framesBefore; ++i) longestFirst = std::max(longestFirst, timeFrames(*device, rows[1].fill, 1, 1));
  const std::vector<FrameCost> costs = timeInBlocks(*device, rows, framesABlock, blocks);
  if (failed) {
    std::fprintf(stderr, "bench-places: %s could not fill a frame: %s\n", slug, why.c_str());
    return false;
  }
  const FrameCost& empty = costs[0];
  const FrameCost& place = costs[1];
  // The max keeps a ratio finite when the empty frame measured zero. The six space-separated
  // fields, slug first, are the order timeInChild's sscanf expects; for example, 4.2 ms over 1.4
  // ms writes 3.0000.
  std::fprintf(out, "%s %.4f %.4f %.3f %.1f %.1f\n", slug, place.cpuMs / std::max(empty.cpuMs, 1e-9),
               place.wallMs / std::max(empty.wallMs, 1e-9), place.cpuMs, peakMiB(), longestFirst * 1000.0);
  return true;
}

// Runs one place in a child process of its own, so that its peak memory is its own; an unmeasured cost when the
// child failed.
PlaceCost timeInChild(const char* slug, int framesBefore, int framesABlock, int blocks) {
  // The cost starts unmeasured, so every early return reports the place as failed.
  PlaceCost cost;
  cost.slug = slug;
  int ends[2];
  if (pipe(ends) != 0) return cost;
  // Flushing before the fork keeps text that is still buffered from being written twice, once by
  // each process.
  std::fflush(nullptr);
  const pid_t child = fork();
  if (child < 0) {
    close(ends[0]);
    close(ends[1]);
    return cost;
  }
  if (child == 0) {
    close(ends[0]);
    FILE* out = fdopen(ends[1], "w");
    const bool timed = out != nullptr && timeOnePlace(slug, framesBefore, framesABlock, blocks, out);
    if (out != nullptr) std::fclose(out);
    // _exit leaves without running the inherited copy's exit handlers; the line was already
    // flushed by fclose.
    _exit(timed ? 0 : 1);
  }
  // The parent closes its write end, or the read below would never see end of file.
  close(ends[1]);
  std::string line;
  char buffer[256];
  for (ssize_t got; (got = read(ends[0], buffer, sizeof buffer)) > 0;) line.append(buffer, std::size_t(got));
  close(ends[0]);
  int status = 0;
  waitpid(child, &status, 0);
  char name[128];
  // The slug read back into `name` is discarded; %127s keeps it within the 128-byte buffer.
  cost.measured = WIFEXITED(status) && WEXITSTATUS(status) == 0 &&
                  std::sscanf(line.c_str(), "%127s %lf %lf %lf %lf %lf", name, &cost.cpuRatio, &cost.wallRatio,
                              &cost.cpuMs, &cost.peakMiB, &cost.longestFirstMs) == 6;
  return cost;
}

// Walks the registry as an array from effectsBegin and keeps only the slugs of built places.
std::vector<std::string> everyBuiltPlace() {
  std::vector<std::string> slugs;
  const EffectEntry* first = effectsBegin();
  for (std::size_t i = 0; i < effectCount(); ++i) {
    if (placeIsBuilt(first + i)) slugs.emplace_back(effectSlug(first + i));
  }
  return slugs;
}

// Takes its values by copy, so sorting leaves the caller's order alone. An empty list gives 0, and
// an even count averages the two middle values: {1, 2, 3, 4} gives 2.5.
double median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const std::size_t middle = values.size() / 2;
  return values.size() % 2 == 1 ? values[middle] : 0.5 * (values[middle - 1] + values[middle]);
}

}  // namespace

int placeTable(int framesBefore, int framesABlock, int blocks, int count, char** names) {
  setenv("LUM_FIXED_SEEDS", "1", 1);
  // Lavapipe's driver file becomes the default when none is set; this is set before any fork, so
  // every child inherits it.
  if (std::getenv("VK_DRIVER_FILES") == nullptr) setenv("VK_DRIVER_FILES", "/usr/share/vulkan/icd.d/lvp_icd.json", 1);
  if (!providePlaceMakers(builtPlaceMakers())) return 1;
  std::vector<std::string> slugs(names, names + count);
  if (slugs.empty()) slugs = everyBuiltPlace();
  std::vector<PlaceCost> costs;
  for (const std::string& slug : slugs) {
    costs.push_back(timeInChild(slug.c_str(), framesBefore, framesABlock, blocks));
    const PlaceCost& cost = costs.back();
    if (cost.measured) {
      std::fprintf(stderr, "bench-places: %s %.2f %.2f %.1f %.0f, the longest of its first frames %.0f ms\n",
                   slug.c_str(), cost.cpuRatio, cost.wallRatio, cost.cpuMs, cost.peakMiB, cost.longestFirstMs);
    } else {
      std::fprintf(stderr, "bench-places: %s FAILED\n", slug.c_str());
    }
  }
  // Measured places come before failed ones, then higher CPU ratios first; the stable sort keeps
  // the input order among equal ratios and among failures.
  std::stable_sort(costs.begin(), costs.end(), [](const PlaceCost& a, const PlaceCost& b) {
    if (a.measured != b.measured) return a.measured;
    return a.cpuRatio > b.cpuRatio;
  });
  std::printf("# %zu places at %u by %u, %d frames drawn first, %d blocks of %d frames against the empty frame\n",
              costs.size(), kScreen.width, kScreen.height, framesBefore, blocks, framesABlock);
  std::printf("# slug cpu_ratio wall_ratio cpu_ms peak_mib\n");
  std::vector<double> ratios;
  for (const PlaceCost& cost : costs) {
    if (!cost.measured) {
      std::printf("%s failed\n", cost.slug.c_str());
      continue;
    }
    ratios.push_back(cost.cpuRatio);
    std::printf("%s %.2f %.2f %.1f %.0f\n", cost.slug.c_str(), cost.cpuRatio, cost.wallRatio, cost.cpuMs,
                cost.peakMiB);
  }
  // The median is over measured places only, and is 0 when none were measured.
  std::printf("# median CPU ratio %.2f\n", median(ratios));
  for (const PlaceCost& cost : costs) {
    // Only first frames longer than a second are named, and only for measured places.
    if (cost.measured && cost.longestFirstMs > 1000) {
      std::printf("# %s held a first frame %.0f ms\n", cost.slug.c_str(), cost.longestFirstMs);
    }
  }
  return 0;
}

}  // namespace lum::bench
