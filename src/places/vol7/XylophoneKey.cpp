/*
 * Turns heard sound into a chroma, the twelve pitch-class strengths of a frame, and reads a key
 * and a standing note from it. Both chroma builders send each partial through addPartial and then
 * scale the result so its largest class is 1, or leave it all zero. XylophoneKey::weigh folds
 * successive chromas into decaying weights and correlates them with the rotated major and minor
 * profiles, naming a minor key by the tonic of its relative major. standingNote works on whatever
 * chroma it is given.
 */
#include "places/vol7/XylophoneKey.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace lum {
namespace {

// The Krumhansl–Kessler probe-tone profiles, from the tonic up.
constexpr std::array<float, 12> kMajor = {6.35f, 2.23f, 3.48f, 2.33f, 4.38f, 4.09f,
                                          2.52f, 5.19f, 2.39f, 3.66f, 2.29f, 2.88f};
constexpr std::array<float, 12> kMinor = {6.33f, 2.68f, 3.52f, 5.38f, 2.60f, 3.53f,
                                          2.54f, 4.75f, 3.98f, 2.69f, 3.34f, 3.17f};

// Adds a partial of `hertz` and strength `amount` to the pitch class nearest it, less the farther it lies.
void addPartial(Chroma& chroma, double hertz, double amount) {
  // MIDI pitch number; e.g. 440 Hz gives pitch 69, nearest 69, closeness 1 and class 9, while a
  // pitch midway between semitones (69.5) rounds to 70 with closeness cos(π/2) = 0, so it adds
  // nothing.
  const double pitch = 69 + 12 * std::log2(hertz / 440);
  const double nearest = std::floor(pitch + 0.5);
  const double closeness = std::cos(std::numbers::pi * (pitch - nearest));
  // The double modulo keeps the class in 0..11 even when the nearest pitch is negative.
  const int pitchClass = ((static_cast<int>(nearest) % 12) + 12) % 12;
  chroma[pitchClass] += static_cast<float>(closeness * closeness * amount);
}

// Divides by the largest value; false, with all set to zero, when there is nothing to divide by.
bool normalise(Chroma& chroma) {
  const float largest = *std::max_element(chroma.begin(), chroma.end());
  // Written as a negated test so that a NaN maximum is treated like zero.
  if (!(largest > 1e-9f)) {
    chroma.fill(0);
    return false;
  }
  for (float& value : chroma) value /= largest;
  return true;
}

// The Pearson correlation of the weights with a profile turned to start at `tonic`; -1 without spread.
double correlation(const std::array<float, 12>& weights, const std::array<float, 12>& profile, int tonic) {
  double meanW = 0, meanP = 0;
  for (int i = 0; i < 12; ++i) {
    meanW += weights[i];
    meanP += profile[i];
  }
  meanW /= 12;
  meanP /= 12;
  double both = 0, spreadW = 0, spreadP = 0;
  for (int i = 0; i < 12; ++i) {
    const double w = weights[i] - meanW;
    // Rotates the profile so that profile[0] lines up with weights[tonic].
    const double p = profile[((i - tonic) % 12 + 12) % 12] - meanP;
    both += w * p;
    spreadW += w * w;
    spreadP += p * p;
  }
  if (spreadW <= 1e-12 || spreadP <= 1e-12) return -1;
  return both / std::sqrt(spreadW * spreadP);
}

}  // namespace

Chroma chromaOfSpectrum(std::span<const float> spectrum, double nyquist) {
  Chroma chroma{};
  const std::size_t n = spectrum.size();
  // Fewer than 16 bins, or a nyquist that is zero, negative, NaN or infinite, gives the all-zero
  // chroma.
  if (!(nyquist > 0) || !std::isfinite(nyquist) || n <= 15) return chroma;
  const double width = nyquist / double(n);
  // Bin i sits at i·width hertz, and only bins from 250 Hz to 2500 Hz count, never bin 0; e.g.
  // nyquist 22050 over 1024 bins gives width ≈ 21.53, first = 12 and last = 116.
  const auto first = std::max<std::size_t>(1, static_cast<std::size_t>(std::ceil(250 / width)));
  const auto last = std::min<std::size_t>(n - 1, static_cast<std::size_t>(std::floor(2500 / width)));
  for (std::size_t i = first; i <= last; ++i) {
    const float magnitude = spectrum[i];
    if (std::isfinite(magnitude) && magnitude > 0) addPartial(chroma, width * double(i), magnitude);
  }
  normalise(chroma);
  return chroma;
}

Chroma chromaOfBands(std::span<const float> bands) {
  Chroma chroma{};
  const std::size_t count = bands.size();
  // Fewer than 24 bands give the all-zero chroma.
  if (count <= 23) return chroma;
  for (std::size_t i = 0; i < count; ++i) {
    // Centre of band i, spaced evenly on a logarithmic frequency scale across the bands; bands
    // centred outside 250..2500 Hz, or with a non-finite level, are skipped.
    const double hertz = std::exp(3.4011973816621555 + 6.2791466195597625 * (double(i) + 0.5) / double(count));
    if (hertz < 250 || hertz > 2500 || !std::isfinite(bands[i])) continue;
    addPartial(chroma, hertz, bands[i]);
  }
  normalise(chroma);
  return chroma;
}

void XylophoneKey::weigh(const Chroma& chroma, double seconds) {
  // Weights forget with a 40-second time constant while each frame adds its chroma times its
  // duration, so they track a decaying time integral; the key is left alone until they add up to
  // 2.
  const float keep = static_cast<float>(std::exp(-seconds / 40));
  float sum = 0;
  for (int i = 0; i < 12; ++i) {
    weights[i] = weights[i] * keep + chroma[i] * static_cast<float>(seconds);
    sum += weights[i];
  }
  if (sum < 2) return;
  double best = -2;
  int bestKey = 0;
  std::array<double, 12> forKey;
  forKey.fill(-2);
  for (int k = 0; k < 12; ++k) {
    const double major = correlation(weights, kMajor, k);
    const double minor = correlation(weights, kMinor, k);
    // A minor profile at tonic k is credited to (k+3)%12, its relative major, so key always names
    // a major tonic; e.g. A minor (k = 9) counts for C (0).
    const int relative = (k + 3) % 12;
    forKey[k] = std::max(forKey[k], major);
    forKey[relative] = std::max(forKey[relative], minor);
    if (major > best) {
      best = major;
      bestKey = k;
    }
    if (minor > best) {
      best = minor;
      bestKey = relative;
    }
  }
  // Hysteresis: the first decision takes the best key outright, and later ones switch only when
  // the winner beats the current key's better score by more than 0.06.
  if (!keySet || (bestKey != key && best > forKey[key] + 0.06)) key = bestKey;
  keySet = true;
}

std::optional<std::int32_t> standingNote(const Chroma& chroma) {
  float largest = 0;
  std::int32_t note = 0;
  float mean = 0;
  for (int i = 0; i < 12; ++i) {
    mean += chroma[i];
    if (chroma[i] > largest) {
      largest = chroma[i];
      note = i;
    }
  }
  mean /= 12;
  // A class stands out when the mean is under 70% of the largest; e.g. one class at 1 with the
  // rest at 0 gives (1 − 1/12)/1 ≈ 0.92, while a flat chroma gives 0. Ties go to the lower class.
  if (largest > 1e-6f && (largest - mean) / largest > 0.3f) return note;
  return std::nullopt;
}

}  // namespace lum
