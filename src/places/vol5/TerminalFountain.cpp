/*
 * Carries the fountain's state between frames and turns each frame's bands, kick flag and beat
 * into the record pass's uniforms. listen smooths the valve levels against a falling peak before
 * it follows the beat, so the gap mark sees this frame's loudness, and then it eases the level and
 * colour. countMoments, called on its own, picks the rows of the 512-row record this frame writes.
 */
#include "places/vol5/TerminalFountain.h"

#include <algorithm>
#include <cmath>

namespace lum {

namespace {

constexpr double kKickSeconds = 0.06;
constexpr double kGapSeconds = 0.045;
// A loudest group mean below this counts as silence; it also sets the floor of the divisor the
// valves are scaled by.
constexpr double kLoudest = 0.02;
// After half a second the peak is 0.7^0.5, about 0.84, of what it was.
constexpr double kPeakFallEachSecond = 0.7;
constexpr double kOpening = 0.035, kClosing = 0.16, kLevelSeconds = 0.6, kColourSeconds = 1.2;
constexpr double kBeatWrap = 4096;
constexpr double kMostPhrase = 1000000;
// Each of the 13 figures appears once, so 13 phrases in a row show every figure.
constexpr std::array<int, TerminalFountain::kFigures> kFigureOrder = {1, 5, 0, 12, 2, 8, 3, 10, 6, 4, 9, 7, 11};

// Each phrase's colour lies halfway between the two colours of its pair.
constexpr std::array<std::array<float, 3>, 4> kPhraseColours = {{
    {0.55f, 0.465f, 0.81f},
    {0.57f, 0.47f, 0.56f},
    {0.41f, 0.6f, 0.725f},
    {1.0f, 0.59f, 0.26f},
}};

// Share of the gap closed after `share` time constants, 0.63 at 1; two half steps close as much as
// one whole step.
double towards(double share) { return 1 - std::exp(-share); }

// With 8 bands, valves 0 and 1 both read band 0. Non-finite or non-positive bands add zero but
// still count toward the mean.
float groupMean(const float* bands, std::size_t count, int i) {
  const std::size_t lo = count * std::size_t(i) / TerminalFountain::kValves;
  const std::size_t hi = std::min(count, std::max(count * std::size_t(i + 1) / TerminalFountain::kValves, lo + 1));
  if (hi <= lo) return 0;
  double sum = 0;
  for (std::size_t k = lo; k < hi; ++k) {
    if (std::isfinite(bands[k]) && bands[k] > 0) sum += bands[k];
  }
  return float(sum / double(hi - lo));
}

}  // namespace

// Beat 35.2 is phrase 2.
std::uint32_t TerminalFountain::phrase() const {
  if (!(beatNow > 0) || !std::isfinite(beatNow)) return 0;
  return std::uint32_t(std::min(std::floor(beatNow / 16), kMostPhrase));
}

// For example, with peak 0.1 and mean 0.05 the target is 0.5, and one 1/60 s opening step moves a
// closed valve to 0.19.
void TerminalFountain::hearValves(const float* bands, std::size_t count, double step) {
  std::array<float, kValves> means{};
  for (int i = 0; i < kValves && bands != nullptr; ++i) means[std::size_t(i)] = groupMean(bands, count, i);
  const float loudest = *std::max_element(means.begin(), means.end());
  peak = std::max(peak * std::pow(kPeakFallEachSecond, step), double(loudest));
  loud = loudest > kLoudest;
  if (!(step > 0)) return;
  for (std::size_t i = 0; i < means.size(); ++i) {
    const double target = loud ? std::clamp(means[i] / std::max(kLoudest, peak), 0.0, 1.0) : 0.0;
    const double tau = levels[i] < target ? kOpening : kClosing;
    levels[i] += float((target - levels[i]) * towards(step / tau));
  }
}

// A non-finite beat leaves every beat field as it was.
void TerminalFountain::hearBeat(double beat, double step) {
  if (!std::isfinite(beat)) return;
  if (step > 0 && previousBeatKnown && std::floor(beat) > std::floor(previousBeat) && loud) {
    gapPulse = kGapSeconds;
    ++beatGaps;
  }
  // A first beat, or one that jumps back or by a whole beat or more, starts the frame's span where it stands.
  const double moved = beat - previousBeat;
  beatBefore = previousBeatKnown && moved >= 0 && moved < 1 ? previousBeat : beat;
  beatNow = beat;
  previousBeat = beat;
  previousBeatKnown = true;
}

void TerminalFountain::followColour(double step) {
  const double k = step > 0 ? towards(step / kColourSeconds) : 0.0;
  const std::array<float, 3>& aimed = kPhraseColours[phrase() % 4];
  for (std::size_t c = 0; c < colour.size(); ++c) {
    const float goal = loud ? aimed[c] : 0.0f;
    colour[c] += float((goal - colour[c]) * k);
  }
}

void TerminalFountain::listen(TerminalFountainBlock& block, const float* bands, std::size_t count, bool kick,
                              double beat, double step) {
  hearValves(bands, count, step);
  // Pulses age before a new kick re-arms them, so a kick in this frame shows for its full 0.06 s.
  kickPulse = std::max(0.0, kickPulse - step);
  gapPulse = std::max(0.0, gapPulse - step);
  if (kick && step > 0) {
    kickPulse = kKickSeconds;
    ++kicksHeard;
  }
  hearBeat(beat, step);
  float sum = 0;
  for (std::size_t i = 0; i < levels.size(); ++i) {
    block.values[i] = levels[i];
    sum += levels[i];
  }
  const float mean = sum / kValves;
  auto& v = block.values;
  v[TerminalFountainBlock::kKick] = kickPulse > 0 ? 1.0f : 0.0f;
  v[TerminalFountainBlock::kLoud] = loud ? 1.0f : 0.0f;
  v[TerminalFountainBlock::kGap] = gapPulse > 0 ? 1.0f : 0.0f;
  v[TerminalFountainBlock::kOpening] = std::clamp(2 * mean, 0.0f, 1.0f);
  if (step > 0) level += float(((loud ? 0.35 + 0.65 * mean : 0.0) - level) * towards(step / kLevelSeconds));
  const double before = std::fmod(beatBefore, kBeatWrap);
  v[TerminalFountainBlock::kBeatBefore] = float(before);
  // Adding the span to the wrapped start keeps the pair's distance across a wrap: 4097.5 to
  // 4097.75 becomes 1.5 to 1.75.
  v[TerminalFountainBlock::kBeatNow] = float(before + (beatNow - beatBefore));
  const std::uint32_t p = phrase();
  v[TerminalFountainBlock::kFigure] = float(kFigureOrder[p % kFigures]);
  v[TerminalFountainBlock::kCycle] = float(p % 5);
  v[TerminalFountainBlock::kPair] = float(p % 4);
  v[TerminalFountainBlock::kShown] = 0;
  followColour(step);
}

// At 60 frames a second this comes to about 4 rows a frame. A 0.5 s frame's 120 moments are cut to
// 64, and the rest are dropped.
void TerminalFountain::countMoments(TerminalFountainBlock& block, double step) {
  rows = 0;
  firstRow = 0;
  if (step > 0 && std::isfinite(step)) {
    momentFraction += kMomentsASecond * step;
    const double whole = std::floor(momentFraction);
    momentFraction -= whole;
    rows = std::uint32_t(std::min(whole, double(kMostRowsAFrame)));
    firstRow = std::uint32_t(momentsRecorded % kRecordRows);
    momentsRecorded += rows;
  }
  block.values[TerminalFountainBlock::kFirstRow] = float(firstRow);
  block.values[TerminalFountainBlock::kRows] = float(rows);
}

}  // namespace lum
