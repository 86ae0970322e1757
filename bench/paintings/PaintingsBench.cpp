// Times the plain paintings on a device without a window, as the program runs them, onto a screen of 1280 by
// 720: how long each takes to open (its own timing line says the same in the log), then its whole frames once
// every lamp group shows: one budgeted pass of rays, the compose and the output pass. The traced picture is
// 640 by 400 (LUM_PAINTING_TRACED_WIDTH) so that the first sweeps of the warm-up stay short; a frame's pass
// covers the same 60,000 pixels (LUM_PAINTING_PIXELS) at any traced size. Then delftroom on a screen of 640 by 400,
// while tracing and once every group has settled.
// The reference is an empty frame with only the output pass copying a picture of the screen's size. Rows are
// timed in alternating blocks, two frames in flight, in wall and CPU time, each as a ratio to the reference.
//   lum-bench-paintings [frames a block] [blocks]   (VK_DRIVER_FILES chooses the graphics; lavapipe when unset)
#include <chrono>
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

// delftroom on a screen of 640 by 400 while its groups are traced, and once every group has settled (quickly,
// with LUM_PAINTING_DONE=1 at its opening), each against the empty frame of that screen.
template <typename Open, typename Step>
int timeTracingAndSettled(const Open& open, const Step& step, RenderDevice& device, vulkan::OffscreenOutput& output,
                          int frames, int blocks, bool& failed, std::string& why) {
  constexpr PixelSize kSmall{640, 400};
  std::unique_ptr<TimedPainting> tracing = open("delftroom", kSmall);
  setenv("LUM_PAINTING_DONE", "1", 1);
  std::unique_ptr<TimedPainting> settled = open("delftroom", kSmall);
  unsetenv("LUM_PAINTING_DONE");
  if (!tracing || !settled) return 1;
  std::vector<bench::CostRow> warm{{"settling", [&](vulkan::Frame& frame) { step(*settled, frame); }},
                                   {"first sweeps", [&](vulkan::Frame& frame) { step(*tracing, frame); }}};
  bench::timeInBlocks(device, warm, 120, 1);
  std::vector<bench::CostRow> rows{
      {"empty frame with the output pass, 640 by 400",
       [&](vulkan::Frame& frame) { failed = failed || !output.add(frame, tracing->place->picture(), kSmall, nullptr, why); }},
      {"delftroom, tracing", [&](vulkan::Frame& frame) { step(*tracing, frame); }},
      {"delftroom, every group settled", [&](vulkan::Frame& frame) { step(*settled, frame); }}};
  std::printf("delftroom on a screen of 640 by 400, traced at 640 by 400\n");
  const std::vector<bench::FrameCost> costs = bench::timeInBlocks(device, rows, frames, blocks);
  if (failed) {
    std::fprintf(stderr, "bench-paintings: a frame could not be filled: %s\n", why.c_str());
    return 1;
  }
  bench::printCosts(rows, costs, 0);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const int frames = argc > 1 ? std::atoi(argv[1]) : 10;
  const int blocks = argc > 2 ? std::atoi(argv[2]) : 4;
  if (frames <= 0 || blocks <= 0) {
    std::fprintf(stderr, "bench-paintings: the frames a block and the blocks must be positive whole numbers\n");
    return 1;
  }
  setenv("LUM_FIXED_SEEDS", "1", 1);
  setenv("LUM_PAINTING_TRACED_WIDTH", "640", 1);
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
  std::vector<std::unique_ptr<TimedPainting>> paintings;
  for (const char* name : kPaintings) {
    paintings.push_back(open(name, kScreen));
    if (!paintings.back()) return 1;
  }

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
  // Every lamp group's first sweep, traced whole, before the timing: one frame a group, and a few more.
  std::vector<bench::CostRow> warmRows;
  for (const auto& timed : paintings) {
    TimedPainting* painting = timed.get();
    warmRows.push_back({painting->name.c_str(), [&, painting](vulkan::Frame& frame) { step(*painting, frame); }});
  }
  bench::timeInBlocks(*device, warmRows, 12, 1);
  std::vector<std::string> labels;
  for (const auto& timed : paintings) labels.push_back(timed->name + ", the whole frame");
  std::vector<bench::CostRow> rows;
  rows.push_back({"empty frame with the output pass", [&](vulkan::Frame& frame) {
                    failed = failed || !output->add(frame, paintings[0]->place->picture(), kScreen, nullptr, why);
                  }});
  for (std::size_t i = 0; i < paintings.size(); ++i) {
    TimedPainting* painting = paintings[i].get();
    rows.push_back({labels[i].c_str(), [&, painting](vulkan::Frame& frame) { step(*painting, frame); }});
  }
  std::printf("%s, %d blocks of %d frames a row, a screen of %u by %u, traced at 640 by 400\n",
              device->facts().deviceName.c_str(), blocks, frames, kScreen.width, kScreen.height);
  const std::vector<bench::FrameCost> costs = bench::timeInBlocks(*device, rows, frames, blocks);
  if (failed) {
    std::fprintf(stderr, "bench-paintings: a frame could not be filled: %s\n", why.c_str());
    return 1;
  }
  bench::printCosts(rows, costs, 0);
  for (const auto& timed : paintings) std::printf("%s opened in %.2f seconds\n", timed->name.c_str(), timed->openSeconds);
  return timeTracingAndSettled(open, step, *device, *output, frames, blocks, failed, why);
}
