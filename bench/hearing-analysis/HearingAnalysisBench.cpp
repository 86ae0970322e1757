// The analysis thread's cost per second of sound: music-like stereo sound (a kick every beat at 120 beats a
// minute, a hat every half beat, a held chord) goes into the sound rings a sixtieth of a second at a time, as
// the capture thread would put it there, and after each append the analysis thread's work runs: the copy of the
// newest window out of the rings and the shared listener's analysis of it. Only that work is timed, in the
// thread's own CPU time, and divided by the seconds of sound it analysed.
#include <time.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <numbers>
#include <random>
#include <vector>

#include "hearing/AnalysisPump.h"
#include "hearing/Listener.h"
#include "hearing/SoundRings.h"

namespace {

constexpr double soundSeconds = 30.0;
constexpr std::size_t channels = 2;

double threadSeconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

std::vector<float> musicLikeSound(double rate, double seconds) {
  const auto frames = static_cast<std::size_t>(rate * seconds);
  std::vector<float> sound(frames * channels);
  std::mt19937 random(2024);
  std::uniform_real_distribution<float> noise(-1.0f, 1.0f);
  const double chord[] = {220.0, 277.18, 329.63};
  for (std::size_t f = 0; f < frames; ++f) {
    const double t = static_cast<double>(f) / rate;
    const double sinceBeat = std::fmod(t, 0.5), sinceHalf = std::fmod(t, 0.25);
    const double kick = 0.6 * std::exp(-sinceBeat / 0.06) * std::sin(2 * std::numbers::pi * 55 * sinceBeat);
    const double hat = 0.15 * std::exp(-sinceHalf / 0.015) * noise(random);
    double held = 0;
    for (double hz : chord) held += 0.08 * std::sin(2 * std::numbers::pi * hz * t);
    sound[f * channels] = static_cast<float>(kick + hat + held);
    sound[f * channels + 1] = static_cast<float>(kick - hat + 0.9 * held);
  }
  return sound;
}

struct Cost {
  double cpuSeconds = 0;
  uint64_t deliveries = 0;
  float tempo = 0;
};

Cost analyse(double rate) {
  const std::vector<float> sound = musicLikeSound(rate, soundSeconds);
  auto rings = std::make_unique<lum::SoundRings>();
  rings->startStream(rate);
  auto listener = std::make_shared<lum::Listener>();
  listener->setPrivateMode(false);
  std::vector<float> window(lum::AnalysisPump::windowFor(rate));
  const std::size_t hop = lum::hopSamples(rate);
  const std::size_t frames = sound.size() / channels;

  Cost cost;
  uint64_t previousTotal = 0;
  for (std::size_t first = 0; first + hop <= frames; first += hop) {
    rings->append(sound.data() + first * channels, hop, channels);
    const double start = threadSeconds();
    const std::size_t copied = rings->copyNewest(window.data(), window.size());
    const uint64_t total = rings->total();
    const uint64_t fresh = cost.deliveries == 0 ? 0 : total - previousTotal;
    previousTotal = total;
    listener->hear({window.data(), copied, fresh, rate, 1, static_cast<double>(total) / rate}, false);
    cost.cpuSeconds += threadSeconds() - start;
    ++cost.deliveries;
  }
  lum::Heard heard;
  if (listener->heardAt(heard, static_cast<double>(frames) / rate)) cost.tempo = heard.tempoGuess;
  return cost;
}

}  // namespace

int main() {
  std::printf("The analysis thread's work for %.0f s of stereo sound (copy out of the rings, spectrum, onsets):\n\n",
              soundSeconds);
  std::printf("%10s  %10s  %14s  %22s  %12s  %10s\n", "rate (Hz)", "deliveries", "per delivery", "CPU per sound second",
              "of one core", "tempo");
  for (double rate : {44100.0, 48000.0, 96000.0}) {
    const Cost cost = analyse(rate);
    const double perSecond = cost.cpuSeconds / soundSeconds;
    std::printf("%10.0f  %10llu  %11.1f us  %19.2f ms  %11.2f%%  %10.1f\n", rate,
                static_cast<unsigned long long>(cost.deliveries), cost.cpuSeconds / cost.deliveries * 1e6,
                perSecond * 1e3, perSecond * 100, cost.tempo);
  }
  return 0;
}
