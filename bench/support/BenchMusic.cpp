/*
 * Synthesizes a fixed test mix sample by sample: a decaying kick each half second, a shorter noise
 * burst each quarter second, an eight-note melody and a quiet two-note chord.
 */
#include "support/BenchMusic.h"

#include <cmath>
#include <numbers>
#include <random>

namespace lum::bench {

std::vector<float> musicLikeSound(double rate, double seconds, std::size_t channels) {
  const auto frames = static_cast<std::size_t>(rate * seconds);
  std::vector<float> sound(frames * channels);
  // A fixed seed makes the noise, and so the whole sound, the same on every run.
  std::mt19937 random(2024);
  std::uniform_real_distribution<float> noise(-1.0f, 1.0f);
  const double tune[] = {261.63, 329.63, 392.0, 523.25, 440.0, 349.23, 293.66, 246.94};
  for (std::size_t i = 0; i < frames; ++i) {
    const double t = static_cast<double>(i) / rate;
    const double sinceBeat = std::fmod(t, 0.5), sinceHalf = std::fmod(t, 0.25);
    const double kick = 0.6 * std::exp(-sinceBeat / 0.06) * std::sin(2 * std::numbers::pi * 55 * sinceBeat);
    const double hat = 0.15 * std::exp(-sinceHalf / 0.015) * noise(random);
    // The note changes every half second and the eight repeat every four seconds: at t = 1.3 s the
    // index is 2, 392 Hz.
    const double note = tune[static_cast<std::size_t>(t * 2) % 8];
    const double melody = 0.2 * std::sin(2 * std::numbers::pi * note * t);
    const double chord = 0.05 * (std::sin(2 * std::numbers::pi * 130.81 * t) + std::sin(2 * std::numbers::pi * 196 * t));
    sound[channels * i] = static_cast<float>(kick + hat + melody + chord);
    // Mono writes only index i; stereo also writes the right sample.
    if (channels == 2) sound[2 * i + 1] = static_cast<float>(kick - hat + melody + 0.9 * chord);
  }
  return sound;
}

}  // namespace lum::bench
