// lum-beats FILE.wav [WEIGHTS]: runs the beat chain after capture (resampler, features, network, particle
// filter, beat lock) over a sound file as fast as it can. Prints "beat SECONDS" for every beat the tracker
// reports, then "tempo BPM" from the period the beat grid last locked to (0 when it never locked).
#include <algorithm>
#include <cstdio>
#include <optional>
#include <span>
#include <string>

#include "hearing/BeatLock.h"
#include "hearing/BeatNetTracker.h"
#include "hearing/WavFile.h"

namespace {

// The weights file of the build folder, which is laid out as the program's folder.
std::string defaultWeights(const char* self) {
  std::string path = self;
  const std::size_t slash = path.find_last_of('/');
  path = slash == std::string::npos ? std::string(".") : path.substr(0, slash);
  return path + "/../beatnet_ballroom.bin";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || argc > 3) {
    std::fprintf(stderr, "usage: lum-beats FILE.wav [WEIGHTS]\n");
    return 2;
  }
  const std::optional<lum::WavSound> sound = lum::readWav(argv[1]);
  if (!sound) return 1;
  lum::BeatNetTracker tracker;
  if (!tracker.load(argc == 3 ? argv[2] : defaultWeights(argv[0]))) return 1;

  // The sound arrives as it would at sixty pictures a second.
  const std::size_t block = std::max<std::size_t>(1, std::size_t(sound->sampleRate / 60));
  lum::BeatLock lock;
  double lockedPeriod = 0;
  std::size_t printed = 0;
  for (std::size_t at = 0; at < sound->mono.size(); at += block) {
    const std::size_t count = std::min(block, sound->mono.size() - at);
    tracker.feed(std::span(sound->mono).subspan(at, count), sound->sampleRate, 1);
    const double t = double(at + count) / sound->sampleRate;
    const bool newBeat = tracker.newBeats();
    const double beatTime = tracker.beats().empty() ? t : tracker.beats().back();
    lock.step(t, newBeat, beatTime);
    if (lock.period > 0) lockedPeriod = lock.period;
    for (; printed < tracker.beats().size(); ++printed) std::printf("beat %.3f\n", tracker.beats()[printed]);
  }
  std::printf("tempo %.2f\n", lockedPeriod > 0 ? 60.0 / lockedPeriod : 0.0);
  return 0;
}
