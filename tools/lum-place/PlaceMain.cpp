// lum-place: opens one place the way the program does (its registry row, the live place, the real hearing
// after capture) on the software graphics without a window, runs it for a number of frames of sound time at
// sixty a second, and writes what the screen would have shown as PNG. Seeds are fixed, so the same arguments
// give the same statistics and pictures. Exit code 0 when every frame was drawn, 1 when the place did not open,
// a frame failed or a draw was refused, 2 for arguments it does not understand.
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "PlaceArguments.h"
#include "PlaceRun.h"
#include "SoundFeed.h"
#include "effect/EffectRegistry.h"
#include "hearing/WavFile.h"
#include "os/Log.h"
#include "places/BuiltPlaces.h"

namespace {

using namespace lum;

constexpr double kSilenceRate = 48000;

int usage(const std::string& problem) {
  std::fprintf(stderr, "lum-place: %s\n%s", problem.c_str(), place::usageText());
  return 2;
}

// Every place built into the program, handed to the registry before its first use.
void provideMakers() {
  providePlaceMakers(builtPlaceMakers());
}

// The row to open; empty after a line saying why there is none.
const EffectEntry* findPlace(const std::string& slug) {
  const EffectEntry* entry = nullptr;
  if (!findEffect(slug, entry)) {
    logErr("lum-place: no place is called '%s'\n", slug.c_str());
    return nullptr;
  }
  if (!placeIsBuilt(entry)) {
    logErr("lum-place: the place '%s' is in the registry, but its code is not part of this program yet\n",
           effectSlug(entry));
    return nullptr;
  }
  return entry;
}

// The sound file, or silence; empty after the reader's own line.
std::optional<WavSound> readSound(const std::string& path) {
  if (path.empty()) return WavSound{kSilenceRate, 1, {}};
  return readWav(path);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::string_view(argv[1]) == "--help") {
    std::fputs(place::usageText(), stdout);
    return 0;
  }
  std::string problem;
  const std::optional<place::Arguments> arguments =
      place::readArguments(std::vector<std::string>(argv + 1, argv + argc), problem);
  if (!arguments) return usage(problem);
  // Unbuffered like the program's log, so that the place's lines on both streams keep their order in one file.
  std::setvbuf(stdout, nullptr, _IONBF, 0);
  // Every random choice of the place repeats; set before anything reads it.
  setenv("LUM_FIXED_SEEDS", "1", 1);
  // The software graphics unless the caller names others.
  setenv("VK_DRIVER_FILES", "/usr/share/vulkan/icd.d/lvp_icd.json", 0);
  setVerbose(verboseWanted(std::getenv("LUM_VERBOSE")));

  provideMakers();
  const EffectEntry* entry = findPlace(arguments->slug);
  if (!entry) return 1;
  std::optional<WavSound> sound = readSound(arguments->soundPath);
  if (!sound) return 1;

  place::SoundFeed feed(std::move(sound->mono), sound->sampleRate);
  place::PlaceRun run(*arguments, *entry);
  if (!run.open()) return 1;
  const bool drawn = run.runFrames(feed);
  run.printStatistics();
  const bool noneRefused = run.noDrawRefused();
  run.keepPipelines();
  flushLog();
  return drawn && noneRefused ? 0 : 1;
}
