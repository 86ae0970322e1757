// Times the lobby's whole frames on a device without a window onto a screen of 1280 by 720, as the program runs
// them: the live place's advance over a click track, the lobby's screen pass, then the output pass. One lobby
// plays its own film (960 by 540 at 30 frames a second, made by the ffmpeg tool), whose reader thread decodes,
// scales and uploads a frame whenever one falls due; the other has none. The reference is an empty frame with
// only the output pass. Rows are timed in alternating blocks, two frames in flight, in wall and CPU time (the
// reader's work counts in the process's CPU time), each as a ratio to the reference.
//   lum-bench-lobby-film [frames a block] [blocks]   (VK_DRIVER_FILES chooses the graphics; lavapipe when unset)
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "effect/LivePlace.h"
#include "os/PangoText.h"
#include "render/vulkan/Frame.h"
#include "render/vulkan/OffscreenOutput.h"
#include "render/vulkan/VulkanDevice.h"
#include "support/BenchDevice.h"
#include "support/FrameCosts.h"
#include "support/TimedPlace.h"
#include "testing/MadeClips.h"
#include "testing/TempFolder.h"
#include "win/PictureChoice.h"
#include "win/VideoClip.h"

namespace {

using namespace lum;

constexpr PixelSize kScreen{1280, 720};

// The lobby hearing clicks, playing `film` in its panel when one is given.
std::unique_ptr<bench::TimedPlace> openLobby(RenderDevice& device, TextRasterizer* text, const std::string& film) {
  win::LivePlace::Services services;
  services.text = text;
  if (!film.empty()) {
    services.ownVideos = std::make_shared<PictureChoice>();
    services.ownVideos->set({film});
    services.videoReader = win::openChosenVideo;
  }
  return bench::timedPlace(lobbyPlace(), device, services, kScreen, kScreen, "bench-lobby-film");
}

}  // namespace

int main(int argc, char** argv) {
  const int frames = argc > 1 ? std::atoi(argv[1]) : 20;
  const int blocks = argc > 2 ? std::atoi(argv[2]) : 6;
  if (frames <= 0 || blocks <= 0) {
    std::fprintf(stderr, "bench-lobby-film: the frames a block and the blocks must be positive whole numbers\n");
    return 1;
  }
  setenv("LUM_FIXED_SEEDS", "1", 1);
  testing::TempFolder folder;
  const std::string film = folder.file("sonorelume-vol-1-540p.mp4");
  if (!testing::makeClip(film, "testsrc2=s=960x540:r=30:d=20")) {
    std::fprintf(stderr, "bench-lobby-film: the ffmpeg tool made no film\n");
    return 1;
  }
  std::unique_ptr<RenderDevice> device = bench::makeBenchDevice("bench-lobby-film");
  if (!device) return 1;
  std::string why;
  std::unique_ptr<vulkan::OffscreenOutput> output = vulkan::OffscreenOutput::make(*device, why);
  if (!output) {
    std::fprintf(stderr, "bench-lobby-film: %s\n", why.c_str());
    return 1;
  }
  std::unique_ptr<TextRasterizer> text = os::PangoText::make(why);
  if (!text) std::fprintf(stderr, "bench-lobby-film: the lobby goes without its words: %s\n", why.c_str());
  const std::unique_ptr<bench::TimedPlace> lobbies[] = {openLobby(*device, text.get(), {}),
                                                 openLobby(*device, text.get(), film)};
  for (const auto& timed : lobbies) {
    if (!timed) return 1;
  }

  bool failed = false;
  const auto wholeFrame = [&](bench::TimedPlace& timed) {
    return bench::wholeFrame(timed, *output, kScreen, failed, why);
  };
  const bench::FillFrame empty = [&](vulkan::Frame& frame) {
    failed = failed || !output->add(frame, lobbies[0]->place->picture(), kScreen, nullptr, why);
  };
  const bench::CostRow rows[] = {
      {"empty frame with the output pass", empty},
      {"the lobby without a film", wholeFrame(*lobbies[0])},
      {"the lobby with its film", wholeFrame(*lobbies[1])},
  };
  std::printf("%s, %d blocks of %d frames a row, a screen of %u by %u\n", device->facts().deviceName.c_str(), blocks,
              frames, kScreen.width, kScreen.height);
  const std::vector<bench::FrameCost> costs = bench::timeInBlocks(*device, rows, frames, blocks);
  if (failed) {
    std::fprintf(stderr, "bench-lobby-film: a frame could not be filled: %s\n", why.c_str());
    return 1;
  }
  bench::printCosts(rows, costs, 0);
  return 0;
}
