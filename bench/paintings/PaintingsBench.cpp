// Times the paintings on a device without a window, as the program runs them, onto a screen of 1280 by 720, one
// painting at a time: how long it takes to open (its own timing line says the same in the log), then its whole
// frames once opened (every lamp group shows and is traced further: one budgeted pass of rays, the smoothing, the
// compose and the output pass) and once settled (opened again with LUM_PAINTING_DONE=1 and drawn until every
// group rests). With no pictures beside the program each traces the 16 by 10 picture the screen shows, 1152 by
// 720, or on a device that draws with the processor that picture at 640 by 360's pixels, 607 by 379; a frame's
// pass covers the same 60,000 pixels (LUM_PAINTING_PIXELS) at any traced size.
// The reference is an empty frame with only the output pass copying a picture of the screen's size. Rows are
// timed in alternating blocks, two frames in flight, in wall and CPU time, each as a ratio to the reference.
//   lum-bench-paintings [frames a block] [blocks] [painting ...]   (VK_DRIVER_FILES chooses the graphics;
//   lavapipe when unset; every painting when none is named)
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iterator>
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
#include "support/BenchDevice.h"
#include "support/FrameCosts.h"
#include "win/PictureDecoding.h"
#include "win/RadianceReader.h"
#include "win/ShellBundle.h"

namespace {

using namespace lum;

constexpr PixelSize kScreen{1280, 720};
constexpr int kSoundRate = 48000;
constexpr double kSoundSeconds = 120;
constexpr const char* kPaintings[] = {"spanishlace", "dutchlace", "delftroom",  "longwater",  "plunge",
                                      "nightoffice", "copperkitchen", "parasol", "laboca",    "advent",
                                      "baytree",     "bayarizona",  "cabin",     "snowglobe", "toyshop",
                                      "village",     "workshop",    "kitchen",   "windowseat"};

struct TimedPainting {
  std::string name;
  std::unique_ptr<place::SoundFeed> feed;
  std::unique_ptr<win::LivePlace> place;
  PixelSize screen;
  std::uint64_t number = 0;
  double openSeconds = 0;
};

// Frames drawn before the timing: the opened painting's first sweeps of every group, and enough of the settling
// painting's for its groups to rest.
constexpr int kOpenedWarmFrames = 12;
constexpr int kSettlingFrames = 150;

}  // namespace

int main(int argc, char** argv) {
  const int frames = argc > 1 ? std::atoi(argv[1]) : 10;
  const int blocks = argc > 2 ? std::atoi(argv[2]) : 4;
  if (frames <= 0 || blocks <= 0) {
    std::fprintf(stderr, "bench-paintings: the frames a block and the blocks must be positive whole numbers\n");
    return 1;
  }
  setenv("LUM_FIXED_SEEDS", "1", 1);
  setenv("LUM_PAINTING_NOT_KEPT", "1", 1);
  // The frames here bring no graphics timings back, on which the path budget would trace flat out: a fixed
  // budget keeps every row to the program's usual pass of rays.
  setenv("LUM_PAINTING_PIXELS", "60000", 1);
  std::unique_ptr<RenderDevice> device = bench::makeBenchDevice("bench-paintings");
  if (!device) return 1;
  // Kernels and ray structures attached as the program attaches them: a painting whose row lays a plate opens
  // only where it has its kernel, and one with models only where rays meet them.
  const win::RaysCheck rays(static_cast<vulkan::VulkanDevice&>(*device), bench::buildFolder() + "/Shaders");
  if (!rays.why().empty()) {
    std::fprintf(stderr, "bench-paintings: no kernels or ray structures: %s\n", rays.why().c_str());
    return 1;
  }
  std::string why;
  std::unique_ptr<vulkan::OffscreenOutput> output = vulkan::OffscreenOutput::make(*device, why);
  if (!output) {
    std::fprintf(stderr, "bench-paintings: %s\n", why.c_str());
    return 1;
  }
  if (!providePlaceMakers(builtPlaceMakers())) return 1;
  win::ShellBundle bundle(bench::buildFolder() + "/Resources", std::string(), win::decodePictureHalf,
                          readRadianceFile);
  const auto open = [&](const char* name, PixelSize screen) -> std::unique_ptr<TimedPainting> {
    const EffectEntry* entry = nullptr;
    if (!findEffect(name, entry)) {
      std::fprintf(stderr, "bench-paintings: %s is not in the registry\n", name);
      return nullptr;
    }
    auto timed = std::make_unique<TimedPainting>();
    timed->name = name;
    timed->screen = screen;
    win::LivePlace::Services services;
    services.beatNetPath = bench::buildFolder() + "/beatnet_ballroom.bin";
    const auto start = std::chrono::steady_clock::now();
    timed->place = win::LivePlace::open(*entry, static_cast<vulkan::VulkanDevice&>(*device), &bundle, services,
                                        services.beatNetPath, 1, screen, why, nullptr);
    timed->openSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (!timed->place) {
      std::fprintf(stderr, "bench-paintings: %s did not open: %s\n", name, why.c_str());
      return nullptr;
    }
    timed->feed = std::make_unique<place::SoundFeed>(sounds::clicks(kSoundRate, kSoundSeconds, 120), kSoundRate);
    return timed;
  };
  bool failed = false;
  const auto step = [&](TimedPainting& timed, vulkan::Frame& frame) {
    ++timed.number;
    const double dt = 1.0 / place::SoundFeed::framesPerSecond;
    failed = failed || !timed.feed->step(timed.number);
    timed.place->advance(timed.feed->listener(), timed.feed->seconds(), static_cast<double>(timed.number) * dt, dt,
                         timed.number, timed.feed->openPeak());
    failed = failed || !timed.place->add(frame, timed.screen, why) ||
             !output->add(frame, timed.place->picture(), timed.screen, nullptr, why);
    timed.place->countShown();
  };
  std::vector<const char*> names;
  for (int i = 3; i < argc; ++i) names.push_back(argv[i]);
  if (names.empty()) names.assign(std::begin(kPaintings), std::end(kPaintings));
  std::printf("%s, %d blocks of %d frames a row, a screen of %u by %u\n", device->facts().deviceName.c_str(), blocks,
              frames, kScreen.width, kScreen.height);
  for (const char* name : names) {
    // One painting at a time, so that the graphics memory holds two paintings at most.
    std::unique_ptr<TimedPainting> opened = open(name, kScreen);
    setenv("LUM_PAINTING_DONE", "1", 1);
    std::unique_ptr<TimedPainting> settled = open(name, kScreen);
    unsetenv("LUM_PAINTING_DONE");
    if (!opened || !settled) return 1;
    bench::timeInBlocks(*device, std::vector<bench::CostRow>{{name, [&](vulkan::Frame& frame) { step(*opened, frame); }}},
                        kOpenedWarmFrames, 1);
    bench::timeInBlocks(*device,
                        std::vector<bench::CostRow>{{name, [&](vulkan::Frame& frame) { step(*settled, frame); }}},
                        kSettlingFrames, 1);
    const std::string openedLabel = std::string(name) + ", once opened";
    const std::string settledLabel = std::string(name) + ", once settled";
    const std::vector<bench::CostRow> rows{
        {"empty frame with the output pass",
         [&](vulkan::Frame& frame) {
           failed = failed || !output->add(frame, opened->place->picture(), kScreen, nullptr, why);
         }},
        {openedLabel.c_str(), [&](vulkan::Frame& frame) { step(*opened, frame); }},
        {settledLabel.c_str(), [&](vulkan::Frame& frame) { step(*settled, frame); }}};
    const std::vector<bench::FrameCost> costs = bench::timeInBlocks(*device, rows, frames, blocks);
    if (failed) {
      std::fprintf(stderr, "bench-paintings: a frame of %s could not be filled: %s\n", name, why.c_str());
      return 1;
    }
    std::printf("%s, opened in %.2f seconds\n", name, opened->openSeconds);
    bench::printCosts(rows, costs, 0);
  }
  return 0;
}
