// Times Threadwell's whole frame at 1280 by 720 on a device without a window, as the program runs it: the live
// place's advance over a click track heard through the analysis pump, the place's passes and the program's
// screen pass, then the output pass onto an 8-bit screen. The reference is an empty frame with only the output
// pass drawing a picture of that size. Frames are waited for at once and with two in flight as the presenter
// keeps them; the closing lines give Threadwell's frame as a ratio to the reference.
//   lum-bench-places [frames]   (VK_DRIVER_FILES chooses the graphics; lavapipe when unset)
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "effect/LivePlace.h"
#include "lum-place/SoundFeed.h"
#include "lum-sounds/TestSounds.h"
#include "places/vol1/Volume1Makers.h"
#include "render/vulkan/Frame.h"
#include "render/vulkan/OffscreenOutput.h"
#include "render/vulkan/VulkanDevice.h"
#include "support/BenchDevice.h"

namespace {

using namespace lum;

constexpr PixelSize kScreen{1280, 720};
constexpr int kSoundRate = 48000;
constexpr double kSoundSeconds = 120;

std::unique_ptr<win::LivePlace> openThreadwell(RenderDevice& device) {
  const EffectEntry* entry = nullptr;
  if (!providePlaceMakers(volume1Makers()) || !findEffect("threadwell", entry)) {
    std::fprintf(stderr, "bench-places: Threadwell is not in the registry\n");
    return nullptr;
  }
  win::LivePlace::Services services;
  services.beatNetPath = bench::buildFolder() + "/beatnet_ballroom.bin";
  std::string why;
  std::unique_ptr<win::LivePlace> place =
      win::LivePlace::open(*entry, static_cast<vulkan::VulkanDevice&>(device), nullptr, services,
                           services.beatNetPath, 1, kScreen, why, nullptr);
  if (!place) std::fprintf(stderr, "bench-places: Threadwell did not open: %s\n", why.c_str());
  return place;
}

}  // namespace

int main(int argc, char** argv) {
  const int count = argc > 1 ? std::atoi(argv[1]) : 200;
  if (count <= 0) {
    std::fprintf(stderr, "bench-places: the number of frames must be a positive whole number\n");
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
  std::unique_ptr<win::LivePlace> place = openThreadwell(*device);
  if (!place) return 1;
  place::SoundFeed feed(sounds::clicks(kSoundRate, kSoundSeconds, 120), kSoundRate);

  std::uint64_t number = 0;
  bool failed = false;
  const bench::FillFrame threadwell = [&](vulkan::Frame& frame) {
    ++number;
    const double dt = 1.0 / place::SoundFeed::framesPerSecond;
    failed = failed || !feed.step(number);
    place->advance(feed.listener(), feed.seconds(), static_cast<double>(number) * dt, dt, number, feed.openPeak());
    failed = failed || !place->add(frame, kScreen, why) || !output->add(frame, place->picture(), kScreen, nullptr, why);
    place->countShown();
  };
  const bench::FillFrame empty = [&](vulkan::Frame& frame) {
    failed = failed || !output->add(frame, place->picture(), kScreen, nullptr, why);
  };
  // The place's canvases and pipelines are made, and its picture drawn, before anything is timed.
  bench::timeFrames(*device, threadwell, count / 10 + 1, 1);

  struct Row {
    const char* what;
    const bench::FillFrame* fill;
  };
  const Row rows[] = {{"empty frame with the output pass", &empty}, {"Threadwell, the whole frame", &threadwell}};
  std::printf("%s, %d frames a row, a picture of %u by %u\n", device->facts().deviceName.c_str(), count,
              kScreen.width, kScreen.height);
  std::printf("%-34s %9s %12s %12s\n", "frame", "in flight", "frames/s", "ms a frame");
  double seconds[2][2] = {};
  for (std::size_t row = 0; row < 2; ++row) {
    bench::timeFrames(*device, *rows[row].fill, count / 10 + 1, 1);
    for (std::size_t inFlight : {std::size_t{1}, std::size_t{2}}) {
      seconds[row][inFlight - 1] = bench::timeFrames(*device, *rows[row].fill, count, inFlight);
      bench::printFrameRow(rows[row].what, 34, inFlight, seconds[row][inFlight - 1], count);
    }
  }
  if (failed) {
    std::fprintf(stderr, "bench-places: a frame could not be filled: %s\n", why.c_str());
    return 1;
  }
  for (std::size_t inFlight : {std::size_t{1}, std::size_t{2}}) {
    std::printf("Threadwell at %u by %u, %zu in flight: %.2f times an empty frame with the output pass\n",
                kScreen.width, kScreen.height, inFlight, seconds[1][inFlight - 1] / seconds[0][inFlight - 1]);
  }
  return 0;
}
