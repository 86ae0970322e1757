// lum-beats FILE.wav [WEIGHTS]: runs the beat chain after capture over a sound file as fast as it can, a
// sixtieth of a second at a time as the frames would: the neural tracker (resampler, features, network,
// particle filter) with the beat lock, and beside it the listener's onsets and tempo guess driving the beat
// clock. Prints "beat SECONDS" for every beat the tracker reports and "clock SECONDS" whenever the clock passes a
// whole beat, then "tempo BPM" from the period the beat grid last locked to (0 when it never locked) and
// "clock-tempo BPM", the clock's tempo at the end.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "hearing/AnalysisPump.h"
#include "hearing/BeatClock.h"
#include "hearing/BeatLock.h"
#include "hearing/BeatNetTracker.h"
#include "hearing/Listener.h"
#include "hearing/WavFile.h"

namespace {

constexpr char usageText[] =
    "usage: lum-beats FILE.wav [WEIGHTS]\n"
    "  prints \"beat SECONDS\" for each beat the tracker reports, \"clock SECONDS\" for each whole beat of the\n"
    "  beat clock, then \"tempo BPM\" (the locked beat grid) and \"clock-tempo BPM\" (the clock)\n"
    "  WEIGHTS: the tracker's weights file; by default beatnet_ballroom.bin of the build folder\n";

// A frame whose newest samples stay below this is silent, as a place's hearing judges it.
constexpr float quietPeak = 0.01f;

// The weights file of the build folder, which is laid out as the program's folder.
std::string defaultWeights(const char* self) {
  std::string path = self;
  const std::size_t slash = path.find_last_of('/');
  path = slash == std::string::npos ? std::string(".") : path.substr(0, slash);
  return path + "/../beatnet_ballroom.bin";
}

// The beat clock as a place's hearing steps it: on the listener's snapshot of each frame, with the silence
// it has heard.
class ClockRun {
 public:
  explicit ClockRun(double sampleRate) : rate_(sampleRate), window_(lum::AnalysisPump::windowFor(sampleRate)) {}

  // The frame whose sound ends at `end` (samples of `mono`), `fresh` of them new; true when the clock passed a
  // whole beat.
  bool step(std::span<const float> mono, std::size_t end, std::size_t fresh) {
    const std::size_t count = std::min(end, window_);
    const double t = double(end) / rate_;
    listener_.hear(lum::SoundBlock{mono.data() + end - count, count, fresh, rate_, 1, t}, true);
    lum::Heard heard;
    if (!listener_.heardAt(heard, t)) return false;
    float peak = 0;
    for (const float x : heard.samples) peak = std::max(peak, std::abs(x));
    const bool silent = heard.samples.empty() || peak < quietPeak;
    const double dt = double(fresh) / rate_;
    silence_ = silent ? silence_ + dt : 0;
    const double before = clock_.phase;
    clock_.advance(dt, heard.tempoGuess, heard.tempoConfidence, heard.onset, silence_ >= 1, silent);
    return std::floor(clock_.phase) > std::floor(before);
  }

  double tempo() const { return clock_.tempo; }

 private:
  double rate_;
  std::size_t window_;
  lum::Listener listener_;
  lum::BeatClock clock_;
  double silence_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::string_view(argv[1]) == "--help") {
    std::fputs(usageText, stdout);
    return 0;
  }
  if (argc < 2 || argc > 3) {
    std::fputs(usageText, stderr);
    return 2;
  }
  const std::optional<lum::WavSound> sound = lum::readWav(argv[1]);
  if (!sound) return 1;
  lum::BeatNetTracker tracker;
  if (!tracker.load(argc == 3 ? argv[2] : defaultWeights(argv[0]))) return 1;

  // The sound arrives as it would at sixty pictures a second.
  const std::size_t block = std::max<std::size_t>(1, std::size_t(sound->sampleRate / 60));
  lum::BeatLock lock;
  ClockRun clock(sound->sampleRate);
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
    if (clock.step(sound->mono, at + count, count)) std::printf("clock %.3f\n", t);
  }
  std::printf("tempo %.2f\n", lockedPeriod > 0 ? 60.0 / lockedPeriod : 0.0);
  std::printf("clock-tempo %.2f\n", clock.tempo());
  return 0;
}
