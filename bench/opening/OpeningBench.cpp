// Times what a person waits for when a place is asked for, as the program does it at 1280 by 720: the opening
// (on a thread of its own in the program: the place made ready, then its unseen first frame), then the place's
// first frames one at a time, each split into its advance (the hearing and the place's `hear`, on the frame
// loop), its recording (`add`: the place's passes and the screen pass, on the frame loop) and its wait for the
// graphics. The first picture shows after the opening and the first frame; every later frame holds the frame
// loop for its advance and recording, and, on the software graphics, whose screen waits for the frame, for its
// graphics too.
//   lum-bench-opening [frames] place…
// Each place is timed in a process of its own. The software graphics keep the code they compile in a cache of
// their own: MESA_SHADER_CACHE_DISABLE=true times an opening on a computer that has never opened the place.
// VK_DRIVER_FILES chooses the graphics; lavapipe when unset.
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "effect/LivePlace.h"
#include "effect/RaysCheck.h"
#include "os/PangoText.h"
#include "places/BuiltPlaces.h"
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
  std::unique_ptr<RenderDevice> device = bench::makeBenchDevice("bench-opening");
  if (!device) return false;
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
  const Clock::time_point asked = Clock::now();
  std::unique_ptr<bench::TimedPlace> timed = bench::timedPlace(*entry, *device, services, kScreen, kScreen,
                                                              "bench-opening");
  if (!timed) return false;
  const double made = secondsSince(asked);
  const Clock::time_point unseenStart = Clock::now();
  if (!timed->place->drawUnseenFrame(why)) std::fprintf(stderr, "bench-opening: the unseen frame: %s\n", why.c_str());
  const double unseen = secondsSince(unseenStart);
  const double opening = made + unseen;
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
