// Times places' whole frames on a device without a window, as the program runs them, onto a screen of 1280 by
// 720: the live place's advance over a click track heard through the analysis pump, the place's passes and the
// program's screen pass, then the output pass onto an 8-bit screen. Threadwell is timed with its picture at
// the whole screen's size and at the picture scales the program falls to (62.5 % and 37.5 %, stretched by the
// output pass), the lobby, the Spark, the Catch, the Wild Turkeys, the building blocks, the Narrows and the Toll
// Plaza at the whole size (the Catch drawing the corner its machine tier affords, stretched by its compose pass;
// the Wild Turkeys once their field is baked).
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
#include "lum-place/SoundFeed.h"
#include "lum-sounds/TestSounds.h"
#include "os/PangoText.h"
#include "places/BuiltPlaces.h"
#include "render/vulkan/Frame.h"
#include "render/vulkan/OffscreenOutput.h"
#include "render/vulkan/VulkanDevice.h"
#include "support/BenchDevice.h"
#include "support/FrameCosts.h"

namespace {

using namespace lum;

constexpr PixelSize kScreen{1280, 720};
constexpr int kSoundRate = 48000;
constexpr double kSoundSeconds = 120;

// One opened place with the sound it hears and the size of its picture.
struct TimedPlace {
  std::unique_ptr<place::SoundFeed> feed;
  std::unique_ptr<win::LivePlace> place;
  PixelSize picture;
  std::uint64_t number = 0;
};

std::unique_ptr<win::LivePlace> openPlace(const EffectEntry& entry, RenderDevice& device, TextRasterizer* text) {
  win::LivePlace::Services services;
  services.text = text;
  services.beatNetPath = bench::buildFolder() + "/beatnet_ballroom.bin";
  std::string why;
  std::unique_ptr<win::LivePlace> place =
      win::LivePlace::open(entry, static_cast<vulkan::VulkanDevice&>(device), nullptr, services, services.beatNetPath,
                           1, kScreen, why, nullptr);
  if (!place) std::fprintf(stderr, "bench-places: %s did not open: %s\n", entry.descriptor->slug, why.c_str());
  return place;
}

std::unique_ptr<TimedPlace> timedPlace(const EffectEntry& entry, RenderDevice& device, TextRasterizer* text,
                                       PixelSize picture) {
  auto timed = std::make_unique<TimedPlace>();
  timed->place = openPlace(entry, device, text);
  if (!timed->place) return nullptr;
  timed->feed = std::make_unique<place::SoundFeed>(sounds::clicks(kSoundRate, kSoundSeconds, 120), kSoundRate);
  timed->picture = picture;
  return timed;
}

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
  const EffectEntry* narrows = nullptr;
  const EffectEntry* plaza = nullptr;
  if (!providePlaceMakers(builtPlaceMakers()) || !findEffect("threadwell", threadwell) ||
      !findEffect("spark", spark) || !findEffect("catch", catchPlace) || !findEffect("turkeys", turkeys) ||
      !findEffect("toyblocks", toyblocks) || !findEffect("narrows", narrows) ||
      !findEffect("plaza", plaza)) {
    std::fprintf(stderr, "bench-places: a timed place is not in the registry\n");
    return 1;
  }
  const std::unique_ptr<TimedPlace> places[] = {
      timedPlace(*threadwell, *device, text.get(), kScreen),
      timedPlace(*threadwell, *device, text.get(), {800, 450}),
      timedPlace(*threadwell, *device, text.get(), {480, 270}),
      timedPlace(lobbyPlace(), *device, text.get(), kScreen),
      timedPlace(*spark, *device, text.get(), kScreen),
      timedPlace(*catchPlace, *device, text.get(), kScreen),
      timedPlace(*turkeys, *device, text.get(), kScreen),
      timedPlace(*toyblocks, *device, text.get(), kScreen),
      timedPlace(*narrows, *device, text.get(), kScreen),
      timedPlace(*plaza, *device, text.get(), kScreen),
  };
  for (const auto& timed : places) {
    if (!timed) return 1;
  }

  bool failed = false;
  const auto wholeFrame = [&](TimedPlace& timed) {
    return bench::FillFrame{[&](vulkan::Frame& frame) {
      ++timed.number;
      const double dt = 1.0 / place::SoundFeed::framesPerSecond;
      failed = failed || !timed.feed->step(timed.number);
      timed.place->advance(timed.feed->listener(), timed.feed->seconds(), static_cast<double>(timed.number) * dt, dt,
                           timed.number, timed.feed->openPeak());
      failed = failed || !timed.place->add(frame, timed.picture, why) ||
               !output->add(frame, timed.place->picture(), kScreen, nullptr, why);
      timed.place->countShown();
    }};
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
      {"the Narrows, the whole frame", wholeFrame(*places[8])},
      {"the Toll Plaza, the whole frame", wholeFrame(*places[9])},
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
