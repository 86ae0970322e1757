// Counts the allocations of a steady frame of a place, Threadwell unless another is named: opened on a device
// without a window and run as the program runs it (the live place's advance over a click track, its passes, the
// program's screen pass and the output pass), two frames in flight; after the first 60 frames, every allocation on the main thread over
// the next 300 is counted, ours apart from the graphics driver's (see support/AllocationCount.h). The size of
// the picture does not change the count, so a small one keeps the run short.
//   lum-bench-allocations [stacks to print] [place slug]
//   (VK_DRIVER_FILES chooses the graphics; lavapipe when unset)
#include <array>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "effect/LivePlace.h"
#include "effect/RaysCheck.h"
#include "lum-place/SoundFeed.h"
#include "lum-sounds/TestSounds.h"
#include "places/BuiltPlaces.h"
#include "render/vulkan/Frame.h"
#include "render/vulkan/OffscreenOutput.h"
#include "render/vulkan/VulkanDevice.h"
#include "support/AllocationCount.h"
#include "support/BenchDevice.h"
#include "win/PictureDecoding.h"
#include "win/RadianceReader.h"
#include "win/ShellBundle.h"

namespace {

using namespace lum;

constexpr PixelSize kScreen{320, 180};
constexpr int kSoundRate = 48000;
constexpr double kSoundSeconds = 20;
constexpr int kFirstFrames = 60;
constexpr int kCountedFrames = 300;

}  // namespace

int main(int argc, char** argv) {
  const int stacks = argc > 1 ? std::atoi(argv[1]) : 0;
  setenv("LUM_FIXED_SEEDS", "1", 1);
  std::unique_ptr<RenderDevice> device = bench::makeBenchDevice("bench-allocations");
  if (!device) return 1;
  // Kernels and ray structures attached as the program attaches them, for the places that trace.
  const win::RaysCheck rays(static_cast<vulkan::VulkanDevice&>(*device), bench::buildFolder() + "/Shaders");
  std::string why;
  std::unique_ptr<vulkan::OffscreenOutput> output = vulkan::OffscreenOutput::make(*device, why);
  const char* slug = argc > 2 ? argv[2] : "threadwell";
  const EffectEntry* entry = nullptr;
  if (!output || !providePlaceMakers(builtPlaceMakers()) || !findEffect(slug, entry)) {
    std::fprintf(stderr, "bench-allocations: no output pass or no place %s: %s\n", slug, why.c_str());
    return 1;
  }
  win::LivePlace::Services services;
  services.beatNetPath = bench::buildFolder() + "/beatnet_ballroom.bin";
  // The program's bundle, as the program hands it: the places that read their Resources through it open here too.
  win::ShellBundle bundle(bench::buildFolder() + "/Resources", std::string(), win::decodePictureHalf,
                          readRadianceFile);
  std::unique_ptr<win::LivePlace> place = win::LivePlace::open(
      *entry, static_cast<vulkan::VulkanDevice&>(*device), &bundle, services, services.beatNetPath, 1, kScreen,
      why, nullptr);
  if (!place) {
    std::fprintf(stderr, "bench-allocations: %s did not open: %s\n", slug, why.c_str());
    return 1;
  }
  place::SoundFeed feed(sounds::clicks(kSoundRate, kSoundSeconds, 120), kSoundRate);

  std::array<std::unique_ptr<vulkan::Frame>, 2> inFlight;
  bool failed = false;
  const double dt = 1.0 / place::SoundFeed::framesPerSecond;
  for (int number = 1; number <= kFirstFrames + kCountedFrames; ++number) {
    if (number == kFirstFrames + 1) bench::startCountingAllocations(stacks);
    std::unique_ptr<vulkan::Frame>& slot = inFlight[static_cast<std::size_t>(number) % inFlight.size()];
    if (slot) {
      slot->wait();
      slot.reset();
    }
    slot = device->newFrame();
    failed = failed || !feed.step(static_cast<std::uint64_t>(number));
    place->advance(feed.listener(), feed.seconds(), number * dt, dt, static_cast<std::uint64_t>(number),
                   feed.openPeak());
    failed = failed || !place->add(*slot, kScreen, why) || !output->add(*slot, place->picture(), kScreen, nullptr, why);
    slot->submit();
    place->countShown();
  }
  const bench::AllocationCounts counts = bench::stopCountingAllocations();
  for (auto& frame : inFlight) {
    if (frame) frame->wait();
  }
  if (failed) {
    std::fprintf(stderr, "bench-allocations: a frame could not be filled: %s\n", why.c_str());
    return 1;
  }
  std::printf("%s, %d frames after the first %d: %llu allocations of ours (%.1f a frame), %llu of the "
              "graphics driver's on the main thread\n",
              entry->descriptor->slug, kCountedFrames, kFirstFrames, static_cast<unsigned long long>(counts.ours),
              static_cast<double>(counts.ours) / kCountedFrames, static_cast<unsigned long long>(counts.driver));
  bench::printKeptStacks(stdout);
  return 0;
}
