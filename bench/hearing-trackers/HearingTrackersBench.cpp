// The cost of one place's trackers per second of sound, in the CPU time of the thread doing the work:
// - the beat tracker (resampler, features, network, particle filter) fed music-like sound a sixtieth of a
//   second at a time, as a place's hearing feeds it each frame;
// - the melody tracker's analyses (resampling 0.708 s to 16 kHz and the pitch network), run four times a second
//   of sound as the tracker starts them on the pool.
// Usage: lum-bench-hearing-trackers [WEIGHTS]; the weights default to the build folder's.
#include <time.h>

#include <cmath>
#include <cstdio>
#include <numbers>
#include <random>
#include <span>
#include <string>
#include <vector>

#include "hearing/BeatNetTracker.h"
#include "hearing/MelodyTracker.h"
#include "support/BenchMusic.h"

namespace {

constexpr double soundSeconds = 30.0;
constexpr double analysesPerSecond = 4.0;

double threadSeconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

double beatTrackerCost(const std::string& weights, const std::vector<float>& sound, double rate) {
  lum::BeatNetTracker tracker;
  if (!tracker.load(weights)) return -1;
  const std::size_t block = static_cast<std::size_t>(rate / 60);
  const double started = threadSeconds();
  for (std::size_t at = 0; at + block <= sound.size(); at += block)
    tracker.feed(std::span(sound).subspan(at, block), rate, 1);
  return (threadSeconds() - started) / soundSeconds;
}

double melodyCost(const std::vector<float>& sound, double rate) {
  lum::MelodyTracker::Model model;
  lum::MelodyTracker::Analysis analysis;
  const std::size_t window = static_cast<std::size_t>(std::ceil(0.708 * rate));
  const std::size_t step = static_cast<std::size_t>(rate / analysesPerSecond);
  int analyses = 0;
  const double started = threadSeconds();
  for (std::size_t end = window; end <= sound.size(); end += step, ++analyses) {
    const std::span<const float> newest = std::span(sound).subspan(end - window, window);
    lum::MelodyTracker::analyse(model, newest, rate, double(end) / rate, 1, analysis);
  }
  const double perAnalysis = (threadSeconds() - started) / analyses;
  return perAnalysis * analysesPerSecond;
}

}  // namespace

int main(int argc, char** argv) {
  std::string weights = argc > 1 ? argv[1] : std::string(argv[0]);
  if (argc <= 1) weights = weights.substr(0, weights.find_last_of('/') + 1) + "../beatnet_ballroom.bin";
  std::printf("%-10s %-16s %-22s\n", "rate Hz", "tracker", "CPU per second of sound");
  for (const double rate : {44100.0, 48000.0}) {
    const std::vector<float> sound = lum::bench::musicLikeSound(rate, soundSeconds, 1);
    const double beats = beatTrackerCost(weights, sound, rate);
    if (beats < 0) return 1;
    const double melody = melodyCost(sound, rate);
    std::printf("%-10.0f %-16s %6.2f ms (%.2f%% of a core)\n", rate, "beat", beats * 1000, beats * 100);
    std::printf("%-10.0f %-16s %6.2f ms (%.2f%% of a core)\n", rate, "melody", melody * 1000, melody * 100);
    std::printf("%-10.0f %-16s %6.2f ms (%.2f%% of a core)\n", rate, "both", (beats + melody) * 1000,
                (beats + melody) * 100);
  }
  return 0;
}
