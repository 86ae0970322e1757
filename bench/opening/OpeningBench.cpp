// Times what a person waits for when a place is asked for, as the program does it at 1280 by 720: the opening
// (on a thread of its own in the program: the place made ready, then its unseen first frame), then the place's
// first frames one at a time, each split into its advance (the hearing and the place's `hear`, on the frame
// loop), its recording (`add`: the place's passes and the screen pass, on the frame loop) and its wait for the
// graphics. The first picture shows after the opening and the first frame; every later frame holds the frame
// loop for its advance and recording, and, on the software graphics, whose screen waits for the frame, for its
// graphics too.
//   lum-bench-opening [frames] place…
// Each place is timed in a process of its own. Two caches make a later opening quicker than the first one on a
// computer, and the bench uses both as the program does: the pipeline cache file the program keeps in its data
// folder (read before the device is made, kept again when the place has drawn its frames), and the code the
// software graphics compile, which Mesa keeps in a cache of its own. An opening on a computer that has never
// opened the place: XDG_DATA_HOME and MESA_SHADER_CACHE_DIR naming empty folders.
// VK_DRIVER_FILES chooses the graphics; lavapipe when unset.
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "app/Folders.h"
#include "effect/LivePlace.h"
#include "effect/RaysCheck.h"
#include "os/PangoText.h"
#include "places/BuiltPlaces.h"
#include "render/PipelinesAhead.h"
#include "render/ShaderMaking.h"
#include "render/vulkan/Frame.h"
#include "render/vulkan/OffscreenOutput.h"
#include "render/vulkan/VulkanDevice.h"
#include "support/BenchDevice.h"
#include "support/TimedPlace.h"

namespace {

using namespace lum;
using Clock = std::chrono::steady_clock;

constexpr PixelSize kScreen{1280, 720};

double secondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

double seconds(std::int64_t nanoseconds) { return static_cast<double>(nanoseconds) / 1e9; }

void printKeptCache(const char* slug, const vulkan::detail::KeptCache& kept) {
  if (kept.taken) {
    std::printf("%s pipeline cache: %.1f MB kept from an earlier run, taken\n", slug,
                static_cast<double>(kept.dataSize) / 1e6);
  } else {
    std::printf("%s pipeline cache: %s\n", slug, kept.note.empty() ? "none kept from an earlier run" : kept.note.c_str());
  }
}

// What the program keeps when it ends: the device's pipeline cache, through the one file writer.
void keepCache(RenderDevice& device, const std::string& path) {
  KeptCacheState kept;
  kept.size = device.keptCache().dataSize;
  kept.sum = device.keptCache().listSum;
  keepPipelineCache(device, path, kept.sum, kept, [](const std::string& file, std::string_view bytes, const char* label) {
    return win::keepFile(file, bytes, label);
  });
}

struct FrameSplit {
  double advance = 0;
  double record = 0;
  double wait = 0;
  double total() const { return advance + record + wait; }
};

bool drawOne(bench::TimedPlace& timed, RenderDevice& device, vulkan::OffscreenOutput& output, FrameSplit& split) {
  ++timed.number;
  const double dt = 1.0 / place::SoundFeed::framesPerSecond;
  Clock::time_point start = Clock::now();
  if (!timed.feed->step(timed.number)) return false;
  timed.place->advance(timed.feed->listener(), timed.feed->seconds(), static_cast<double>(timed.number) * dt, dt,
                       timed.number, timed.feed->openPeak());
  split.advance = secondsSince(start);
  start = Clock::now();
  std::unique_ptr<vulkan::Frame> frame = device.newFrame();
  std::string why;
  if (!timed.place->add(*frame, timed.picture, why) ||
      !output.add(*frame, timed.place->picture(), kScreen, nullptr, why)) {
    std::fprintf(stderr, "bench-opening: a frame could not be filled: %s\n", why.c_str());
    return false;
  }
  split.record = secondsSince(start);
  start = Clock::now();
  const bool done = frame->submit() && frame->wait();
  split.wait = secondsSince(start);
  timed.place->countShown();
  return done;
}

bool timeOnePlace(const char* slug, int frames) {
  const EffectEntry* entry = nullptr;
  if (!findEffect(slug, entry)) {
    std::fprintf(stderr, "bench-opening: %s is not in the registry\n", slug);
    return false;
  }
  const std::string cachePath = win::pipelineCachePath(win::localDataFolder());
  std::unique_ptr<RenderDevice> device = bench::makeBenchDevice("bench-opening", win::readFileBytes(cachePath));
  if (!device) return false;
  printKeptCache(slug, device->keptCache());
  const win::RaysCheck rays(static_cast<vulkan::VulkanDevice&>(*device), bench::buildFolder() + "/Shaders");
  std::string why;
  std::unique_ptr<vulkan::OffscreenOutput> output = vulkan::OffscreenOutput::make(*device, why);
  std::unique_ptr<TextRasterizer> text = os::PangoText::make(why);
  if (!output) {
    std::fprintf(stderr, "bench-opening: %s\n", why.c_str());
    return false;
  }
  win::LivePlace::Services services;
  services.text = text.get();
  // Booked as the opening thread books them: every pipeline and kernel the opening makes.
  render::ShaderMaking making(render::steadyNanoseconds());
  render::ShaderMaking::install(&making);
  render::ShaderMaking::mark() = render::steadyNanoseconds();
  const Clock::time_point asked = Clock::now();
  std::unique_ptr<bench::TimedPlace> timed = bench::timedPlace(*entry, *device, services, kScreen, kScreen,
                                                              "bench-opening");
  if (!timed) return false;
  const double made = secondsSince(asked);
  const Clock::time_point unseenStart = Clock::now();
  if (!timed->place->drawUnseenFrame(why)) std::fprintf(stderr, "bench-opening: the unseen frame: %s\n", why.c_str());
  const double unseen = secondsSince(unseenStart);
  const double opening = made + unseen;
  render::ShaderMaking::install(nullptr);
  std::printf("%s pipelines and kernels made while it opened: %u, %.2f s of making in all, the longest %.2f s\n", slug,
              making.makes(), seconds(making.totalNanoseconds()), seconds(making.longestNanoseconds()));
  FrameSplit first;
  if (!drawOne(*timed, *device, *output, first)) return false;
  std::printf("%s opening %.2f s (made ready %.2f, its unseen frame %.2f), first frame %.2f s (advance %.2f, "
              "recording %.2f, graphics %.2f): first picture %.2f s\n",
              slug, opening, made, unseen, first.total(), first.advance, first.record, first.wait,
              opening + first.total());
  FrameSplit longest;
  int longestAt = 0;
  double loopLongest = 0;
  for (int i = 2; i <= frames; ++i) {
    FrameSplit split;
    if (!drawOne(*timed, *device, *output, split)) return false;
    if (split.total() > longest.total()) {
      longest = split;
      longestAt = i;
    }
    loopLongest = std::max(loopLongest, split.advance + split.record);
  }
  if (frames >= 2) {
    std::printf("%s later frames: longest frame %d at %.2f s (advance %.2f, recording %.2f, graphics %.2f); the "
                "frame loop held at most %.2f s\n",
                slug, longestAt, longest.total(), longest.advance, longest.record, longest.wait, loopLongest);
  }
  keepCache(*device, cachePath);
  std::fflush(stdout);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  int first = 1;
  int frames = 30;
  if (argc > 1 && std::atoi(argv[1]) > 0) {
    frames = std::atoi(argv[1]);
    first = 2;
  }
  if (first >= argc) {
    std::fprintf(stderr, "usage: lum-bench-opening [frames] place…\n");
    return 1;
  }
  setenv("LUM_FIXED_SEEDS", "1", 1);
  if (!providePlaceMakers(builtPlaceMakers())) return 1;
  int failures = 0;
  for (int i = first; i < argc; ++i) {
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child == 0) _exit(timeOnePlace(argv[i], frames) ? 0 : 1);
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      std::printf("%s failed\n", argv[i]);
      ++failures;
    }
  }
  return failures == 0 ? 0 : 1;
}
