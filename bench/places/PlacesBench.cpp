// Times places' whole frames on a device without a window, as the program runs them, onto a screen of 1280 by
// 720: the live place's advance over a click track heard through the analysis pump, the place's passes and the
// program's screen pass, then the output pass onto an 8-bit screen. Threadwell is timed with its picture at
// the whole screen's size and at the picture scales the program falls to (62.5 % and 37.5 %, stretched by the
// output pass), the lobby, the Spark, the Catch, the Wild Turkeys and the building blocks at the whole size (the
// Catch drawing the corner its machine tier affords, stretched by its compose pass; the Wild Turkeys once their
// field is baked).
// The reference is an empty frame with only the output pass copying a picture of the screen's size. Rows are
// timed in alternating blocks, two frames in flight as the presenter keeps them, in wall and CPU time, each as a
// ratio to the reference.
//   lum-bench-places [frames a block] [blocks]   (VK_DRIVER_FILES chooses the graphics; lavapipe when unset)
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "effect/LivePlace.h"
#include "os/PangoText.h"
#include "places/BuiltPlaces.h"
#include "render/vulkan/Frame.h"
#include "render/vulkan/OffscreenOutput.h"
#include "render/vulkan/VulkanDevice.h"
#include "support/BenchDevice.h"
#include "support/FrameCosts.h"
#include "support/TimedPlace.h"

namespace {

using namespace lum;

constexpr PixelSize kScreen{1280, 720};

}  // namespace

int main(int argc, char** argv) {
  const int frames = argc > 1 ? std::atoi(argv[1]) : 20;
  const int blocks = argc > 2 ? std::atoi(argv[2]) : 6;
  if (frames <= 0 || blocks <= 0) {
    std::fprintf(stderr, "bench-places: the frames a block and the blocks must be positive whole numbers\n");
    return 1;
  }
  setenv("LUM_FIXED_SEEDS", "1", 1);
  std::unique_ptr<RenderDevice> device = bench::makeBenchDevice("bench-places");
  if (!device) return 1;
  std::string why;
  std::unique_ptr<vulkan::OffscreenOutput> output = vulkan::OffscreenOutput::make(*device, why);
  if (!output) {
    std::fprintf(stderr, "bench-places: %s\n", why.c_str());
    return 1;
  }
  std::unique_ptr<TextRasterizer> text = os::PangoText::make(why);
  if (!text) std::fprintf(stderr, "bench-places: the lobby goes without its words: %s\n", why.c_str());
  const EffectEntry* threadwell = nullptr;
  const EffectEntry* spark = nullptr;
  const EffectEntry* catchPlace = nullptr;
  const EffectEntry* turkeys = nullptr;
  const EffectEntry* toyblocks = nullptr;
  if (!providePlaceMakers(builtPlaceMakers()) || !findEffect("threadwell", threadwell) ||
      !findEffect("spark", spark) || !findEffect("catch", catchPlace) || !findEffect("turkeys", turkeys) ||
      !findEffect("toyblocks", toyblocks)) {
    std::fprintf(stderr, "bench-places: a timed place is not in the registry\n");
    return 1;
  }
  win::LivePlace::Services services;
  services.text = text.get();
  const std::unique_ptr<bench::TimedPlace> places[] = {
      bench::timedPlace(*threadwell, *device, services, kScreen, kScreen, "bench-places"),
      bench::timedPlace(*threadwell, *device, services, kScreen, {800, 450}, "bench-places"),
      bench::timedPlace(*threadwell, *device, services, kScreen, {480, 270}, "bench-places"),
      bench::timedPlace(lobbyPlace(), *device, services, kScreen, kScreen, "bench-places"),
      bench::timedPlace(*spark, *device, services, kScreen, kScreen, "bench-places"),
      bench::timedPlace(*catchPlace, *device, services, kScreen, kScreen, "bench-places"),
      bench::timedPlace(*turkeys, *device, services, kScreen, kScreen, "bench-places"),
      bench::timedPlace(*toyblocks, *device, services, kScreen, kScreen, "bench-places"),
  };
  for (const auto& timed : places) {
    if (!timed) return 1;
  }

  bool failed = false;
  const auto wholeFrame = [&](bench::TimedPlace& timed) {
    return bench::wholeFrame(timed, *output, kScreen, failed, why);
  };
  const bench::FillFrame empty = [&](vulkan::Frame& frame) {
    failed = failed || !output->add(frame, places[0]->place->picture(), kScreen, nullptr, why);
  };
  const bench::CostRow rows[] = {
      {"empty frame with the output pass", empty},
      {"Threadwell, the whole frame", wholeFrame(*places[0])},
      {"Threadwell, a picture of 800 by 450", wholeFrame(*places[1])},
      {"Threadwell, a picture of 480 by 270", wholeFrame(*places[2])},
      {"the lobby, the whole frame", wholeFrame(*places[3])},
      {"the Spark, the whole frame", wholeFrame(*places[4])},
      {"the Catch, the whole frame", wholeFrame(*places[5])},
      {"the Wild Turkeys, the whole frame", wholeFrame(*places[6])},
      {"the building blocks, the whole frame", wholeFrame(*places[7])},
  };
  std::printf("%s, %d blocks of %d frames a row, a screen of %u by %u\n", device->facts().deviceName.c_str(), blocks,
              frames, kScreen.width, kScreen.height);
  const std::vector<bench::FrameCost> costs = bench::timeInBlocks(*device, rows, frames, blocks);
  if (failed) {
    std::fprintf(stderr, "bench-places: a frame could not be filled: %s\n", why.c_str());
    return 1;
  }
  bench::printCosts(rows, costs, 0);
  std::printf("Threadwell at 480 by 270 against 1280 by 720: %.0f%% of the wall time, %.0f%% of the CPU time\n",
              100.0 * costs[3].wallMs / costs[1].wallMs, 100.0 * costs[3].cpuMs / costs[1].cpuMs);
  return 0;
}
