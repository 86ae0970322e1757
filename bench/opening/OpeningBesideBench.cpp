// How the place on screen keeps its pace while another place opens beside it, as the program does it: the shown
// place drawn on the frame loop at most sixty times a second, the other opened by the shell's opening thread.
// Prints the shown place's pictures a second alone, then while the other opens (and the longest gap between two
// of its pictures meanwhile, each wait over half a second told as it ends), and how long the opening took.
//   lum-bench-opening-beside [--size WxH] [--alone SECONDS] SHOWN OPENED
// An opening on a computer that has never opened the place: XDG_DATA_HOME and MESA_SHADER_CACHE_DIR naming empty
// folders. On the software graphics the opening is rehearsed on a device of its own first, as the program does,
// unless MESA_SHADER_CACHE_DISABLE turns the driver's cache off. Run it on as many processors as are to be
// judged, for example under `taskset -c 4,5`.
// VK_DRIVER_FILES chooses the graphics; lavapipe when unset.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <thread>

#include "app/Folders.h"
#include "app/ShellPlaces.h"
#include "effect/LivePlace.h"
#include "os/MachineFacts.h"
#include "os/PangoText.h"
#include "places/BuiltPlaces.h"
#include "render/vulkan/Frame.h"
#include "render/vulkan/OffscreenOutput.h"
#include "support/BenchDevice.h"
#include "support/TimedPlace.h"

namespace {

using namespace lum;
using Clock = std::chrono::steady_clock;

constexpr double kPictureSeconds = 1.0 / 60.0;  // the program's own clock at sixty pictures a second
constexpr double kStallSeconds = 0.5;           // a wait between two pictures that is told as it happens

double secondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

struct Options {
  PixelSize size{1280, 720};
  double alone = 10;
  const char* shown = nullptr;
  const char* opened = nullptr;
};

bool readOptions(int argc, char** argv, Options& options) {
  int i = 1;
  for (; i + 1 < argc && argv[i][0] == '-'; i += 2) {
    if (std::strcmp(argv[i], "--size") == 0) {
      unsigned width = 0, height = 0;
      if (std::sscanf(argv[i + 1], "%ux%u", &width, &height) != 2 || width == 0 || height == 0) return false;
      options.size = {width, height};
    } else if (std::strcmp(argv[i], "--alone") == 0) {
      options.alone = std::atof(argv[i + 1]);
    } else {
      return false;
    }
  }
  if (argc - i != 2 || options.alone <= 0) return false;
  options.shown = argv[i];
  options.opened = argv[i + 1];
  return true;
}

// The shown place's pictures, each paced to the program's clock: counted until `until` answers true.
struct Pictures {
  int count = 0;
  double seconds = 0;
  double longestGap = 0;
  bool failed = false;
  double perSecond() const { return seconds > 0 ? count / seconds : 0; }
};

template <typename Until>
Pictures drawUntil(bench::TimedPlace& timed, RenderDevice& device, vulkan::OffscreenOutput& output, PixelSize size,
                   Until until) {
  Pictures pictures;
  std::string why;
  const bench::FillFrame fill = bench::wholeFrame(timed, output, size, pictures.failed, why);
  const Clock::time_point start = Clock::now();
  Clock::time_point last = start;
  Clock::time_point next = start;
  while (!until() && !pictures.failed) {
    std::unique_ptr<vulkan::Frame> frame = device.newFrame();
    fill(*frame);
    if (!frame->submit() || !frame->wait()) pictures.failed = true;
    const Clock::time_point now = Clock::now();
    const double gap = std::chrono::duration<double>(now - last).count();
    if (gap > kStallSeconds) {
      std::printf("no picture for %.2f s, until %.2f s in\n", gap, std::chrono::duration<double>(now - start).count());
    }
    pictures.longestGap = std::max(pictures.longestGap, gap);
    last = now;
    ++pictures.count;
    next += std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(kPictureSeconds));
    if (next < now) next = now;
    std::this_thread::sleep_until(next);
  }
  pictures.seconds = secondsSince(start);
  if (pictures.failed) std::fprintf(stderr, "bench-opening-beside: a frame of the shown place failed: %s\n", why.c_str());
  return pictures;
}

int run(const Options& options) {
  const EffectEntry* shownEntry = nullptr;
  const EffectEntry* openedEntry = nullptr;
  if (!findEffect(options.shown, shownEntry) || !findEffect(options.opened, openedEntry)) {
    std::fprintf(stderr, "bench-opening-beside: %s or %s is not in the registry\n", options.shown, options.opened);
    return 1;
  }
  std::unique_ptr<RenderDevice> device =
      bench::makeBenchDevice("bench-opening-beside", win::readFileBytes(win::pipelineCachePath(win::localDataFolder())));
  if (!device) return 1;
  std::string why;
  std::unique_ptr<vulkan::OffscreenOutput> output = vulkan::OffscreenOutput::make(*device, why);
  std::unique_ptr<TextRasterizer> text = os::PangoText::make(why);
  if (!output) {
    std::fprintf(stderr, "bench-opening-beside: %s\n", why.c_str());
    return 1;
  }
  win::LivePlace::Services services;
  services.text = text.get();
  std::unique_ptr<bench::TimedPlace> shown =
      bench::timedPlace(*shownEntry, *device, services, options.size, options.size, "bench-opening-beside");
  if (!shown) return 1;
  bench::playSong(*shown);

  // Its first frames pay one-off costs: the pace is read after them.
  const Clock::time_point warm = Clock::now();
  drawUntil(*shown, *device, *output, options.size, [&] { return secondsSince(warm) > 2; });
  const Clock::time_point aloneStart = Clock::now();
  const Pictures alone =
      drawUntil(*shown, *device, *output, options.size, [&] { return secondsSince(aloneStart) > options.alone; });
  if (alone.failed) return 1;

  const std::map<std::string, std::int32_t> noCounts;
  win::OpeningSupplies supplies;
  supplies.device = device.get();
  supplies.bundle = shown->bundle.get();
  supplies.services = services;
  supplies.services.beatNetPath = bench::buildFolder() + "/beatnet_ballroom.bin";
  supplies.beatWeightsPath = supplies.services.beatNetPath;
  supplies.pipelinesPerPlace = &noCounts;
  supplies.pictureArea = [size = options.size] { return size; };
  supplies.rehearsalDevice = win::rehearsalDevices(*device, bench::benchDeviceOptions());
  supplies.shaderFolder = bench::buildFolder() + "/Shaders";
  win::ShellPlaces places(std::move(supplies));
  places.startOpening(win::OpeningOrder{openedEntry});
  const Pictures beside =
      drawUntil(*shown, *device, *output, options.size, [&] { return places.openingDone(); });
  const win::OpeningEnd end = places.endOpening();
  places.dropOpened();
  if (beside.failed) return 1;

  std::printf("processors %u, %ux%u, %s shown while %s opens\n", os::usableProcessors(), options.size.width,
              options.size.height, options.shown, options.opened);
  std::printf("%s alone: %.1f pictures a second (%d in %.1f s), the longest gap %.3f s\n", options.shown,
              alone.perSecond(), alone.count, alone.seconds, alone.longestGap);
  std::printf("%s while %s opens: %.1f pictures a second (%d in %.1f s), the longest gap %.3f s: %.0f%% of its pace "
              "alone\n",
              options.shown, options.opened, beside.perSecond(), beside.count, beside.seconds, beside.longestGap,
              alone.perSecond() > 0 ? 100.0 * beside.perSecond() / alone.perSecond() : 0.0);
  std::printf("%s %s in %.1f s%s%s\n", options.opened, end.opened ? "opened" : "did not open", end.seconds,
              end.opened ? "" : ": ", end.why.c_str());
  std::fflush(stdout);
  return end.opened ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  if (!readOptions(argc, argv, options)) {
    std::fprintf(stderr, "usage: lum-bench-opening-beside [--size WxH] [--alone SECONDS] SHOWN OPENED\n");
    return 1;
  }
  setenv("LUM_FIXED_SEEDS", "1", 1);
  if (!providePlaceMakers(builtPlaceMakers())) return 1;
  return run(options);
}
