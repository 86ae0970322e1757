/*
 * Turns each frame's audio into a pot's shape and glaze. song() measures the low, mid, high and
 * loud band means against slowly decaying peaks. It follows those while there is sound; in
 * silence, after 8 s of song, it settles toward the song's averages. It then slumps the pot for
 * breaks and raises rings on kicks. glaze() paints the voiced note onto sixteen bands. record()
 * reads the levels into the PotRecord that potRadius shapes, and packGlaze packs each band for
 * drawing.
 */
#include "places/vol4/WheelClay.h"

#include <algorithm>
#include <cmath>

namespace lum {
namespace {

// song() eases by at most 0.1 s per call, however long the frame.
constexpr double kLeastStep = 0.1;
// Band means at or below this count as silence.
constexpr double kSound = 0.02;
// The glaze colours, moved on by one at each new phrase and cycling through all four.
constexpr std::array<std::array<float, 3>, 4> kGlazes = {{
    {0.56f, 0.53f, 0.46f},
    {0.36f, 0.13f, 0.07f},
    {0.06f, 0.11f, 0.27f},
    {0.5f, 0.34f, 0.10f},
}};

// Rejects zero, negative, NaN and infinite steps.
bool usable(double step) { return step > 0 && std::isfinite(step); }

// The fraction of the gap covered in h seconds. When h equals tau it is about 0.632, and two half
// steps cover the same as one whole.
double follow(double h, double tau) { return 1 - std::exp(-h / tau); }

// The mean of bands [first, end) counting only finite levels above 0; 0 for an empty group.
double groupMean(const float* bands, std::size_t first, std::size_t end) {
  if (!bands || end <= first) return 0;
  double sum = 0;
  for (std::size_t index = first; index < end; ++index) {
    if (std::isfinite(bands[index]) && bands[index] > 0) sum += bands[index];
  }
  // Divides by the whole group, so silent or non-finite bands pull the mean down rather than being
  // skipped.
  return sum / double(end - first);
}

double tempoTarget(double beats, double seconds) {
  const double perMinute = beats * 60 / seconds;
  // Maps 70 beats a minute to 0 and 165 to 1; 120 gives about 0.53. No usable rate gives 0.5.
  return perMinute > 0 && std::isfinite(perMinute) ? std::clamp((perMinute - 70) / 95, 0.0, 1.0) : 0.5;
}

void settleTo(float& value, double target, double h) {
  value += float(follow(h, 0.8) * (target - value));
  if (std::fabs(value - target) < 0.0001) value = float(target);
}

int rounded(float value, float steps) {
  return std::isfinite(value) ? int(std::lround(std::clamp(value, 0.0f, 1.0f) * steps)) : 0;
}

}  // namespace

void WheelClay::song(const float* bands, std::size_t count, bool kick, double step, std::int32_t section,
                     double beatRate) {
  if (!usable(step)) return;
  const double h = std::min(kLeastStep, step);
  // Null bands are treated as none at all. Then every group is empty and every mean is 0.
  const std::size_t n = bands ? count : 0;
  // The lows are the first sixth (at least one band), the mids run to the last third, and the
  // highs are the last third. With 12 bands that is [0,2), [2,8) and [8,12).
  const double lowMean = groupMean(bands, 0, std::min(n, std::max<std::size_t>(1, n / 6)));
  const double midMean = groupMean(bands, n / 6, n - n / 3);
  const double highMean = groupMean(bands, n - n / 3, n);
  const double loudMean = groupMean(bands, 0, n);
  const auto target = [h](double& peak, double mean) {
    // Each peak decays with a 6 s time constant but never below the current mean. The target is
    // the mean over the peak, so each level is relative to the song's recent loudest.
    peak = std::max(peak * std::exp(-h / 6), mean);
    return mean > kSound ? std::min(1.0, mean / std::max(kSound, peak)) : 0.0;
  };
  const std::array<double, 4> targets = {target(peakLow, lowMean), target(peakMid, midMean),
                                         target(peakHigh, highMean), target(peakLoud, loudMean)};
  // In silence before 8 s of song, the levels simply hold.
  if (loudMean > kSound) {
    followLevels(h, targets, beatRate);
  } else if (songSeconds >= 8) {
    settleOnSong(h);
  }
  slump(h, section);
  raiseRings(h, kick);
}

void WheelClay::followLevels(double h, const std::array<double, 4>& targets, double beatRate) {
  const auto move = [h](float& level, double goal, double rising, double falling) {
    level += float(follow(h, level < goal ? rising : falling) * (goal - level));
    if (goal == 0 && level < 0.0001f) level = 0;
    level = std::clamp(level, 0.0f, 1.0f);
  };
  // Levels rise with tau 0.5 s and fall with 2 s; loudness moves more slowly.
  move(low, targets[0], 0.5, 2);
  move(mid, targets[1], 0.5, 2);
  move(high, targets[2], 0.5, 2);
  move(loud, targets[3], 0.9, 2.5);
  // The song totals accumulate only while there is sound, so wheelSongTargets averages over
  // sounding time alone.
  songLow += low * h;
  songMid += mid * h;
  songHigh += high * h;
  songLoud += loud * h;
  songSeconds += h;
  if (beatRate > 0 && std::isfinite(beatRate)) songBeats += h * beatRate;
  // Tempo follows only after 4 s of song with some beats counted.
  if (songSeconds >= 4 && songBeats > 0) tempo += float(follow(h, 4) * (tempoTarget(songBeats, songSeconds) - tempo));
}

void WheelClay::settleOnSong(double h) {
  const std::array<double, 5> targets = wheelSongTargets(*this);
  settleTo(low, targets[0], h);
  settleTo(mid, targets[1], h);
  settleTo(high, targets[2], h);
  settleTo(loud, targets[3], h);
  settleTo(tempo, targets[4], h);
  inBreak = false;
}

// A break slumps the pot; any other section lifts it again; no section keeps the way it was going.
void WheelClay::slump(double h, std::int32_t section) {
  // collapses counts each entry into a break once.
  if (section == 2) {
    if (!inBreak) collapses += 1;
    inBreak = true;
  } else if (section != 0) {
    inBreak = false;
  }
  const double goal = inBreak ? 1.0 : 0.0;
  // The pot slumps with tau 0.55 s and recovers with 1.6 s.
  collapse += float(follow(h, inBreak ? 0.55 : 1.6) * (goal - collapse));
  if (collapse < 0.0001f && !inBreak) collapse = 0;
  collapse = std::clamp(collapse, 0.0f, 1.0f);
}

// Eight kicks carry one ring from 0.16 to 0.84 of the height; then the least lit ring starts again once it has
// faded to a quarter.
void WheelClay::raiseRings(double h, bool kick) {
  secondsSinceKick = std::min(1e9, secondsSinceKick + h);
  if (kick) {
    kicks += 1;
    secondsSinceKick = 0;
    // A new ring starts on the first kick, or after the current ring's eighth kick. The least lit
    // ring is chosen, ties going to the lower index. If it is still above 0.25, the kick raises
    // nothing, and the next kick tries again.
    if (ringIndex < 0 || ringSteps > 7) {
      int least = ringLevel[1] < ringLevel[0] ? 1 : 0;
      if (ringLevel[2] < ringLevel[std::size_t(least)]) least = 2;
      if (ringIndex < 0 || ringLevel[std::size_t(least)] <= 0.25f) {
        ringIndex = least;
        ringSteps = 1;
        ringHeight[std::size_t(least)] = ringTarget[std::size_t(least)] = 0.16f;
      }
    } else {
      // Kicks 2 to 8 set targets of 0.16 + 0.0971 per step. Step 1 gives 0.257 and step 7 gives
      // 0.84, then ringSteps reaches 8.
      ringTarget[std::size_t(ringIndex)] = 0.16f + float(ringSteps) * 0.68f / 7;
      ringSteps += 1;
    }
  }
  for (int ring = 0; ring < kPotRings; ++ring) {
    float& level = ringLevel[std::size_t(ring)];
    // The active ring lights for 0.9 s after each kick, then fades. Ring heights ease toward their
    // targets with tau 0.14 s.
    const bool raised = ring == ringIndex && secondsSinceKick < 0.9;
    level += float(follow(h, raised ? 0.16 : 0.9) * ((raised ? 1.0 : 0.0) - level));
    if (!raised && level < 0.0001f) level = 0;
    ringHeight[std::size_t(ring)] +=
        float(follow(h, 0.14) * (ringTarget[std::size_t(ring)] - ringHeight[std::size_t(ring)]));
  }
}

void WheelClay::glaze(bool voiced, float note, double step) {
  if (!usable(step)) return;
  if (!voiced || !std::isfinite(note)) {
    silence += step;
    painting = false;
    return;
  }
  // A gap of 0.6 s or more between voiced notes starts a new phrase in the next colour.
  if (hasRange && silence >= 0.6) {
    glazeIndex = (glazeIndex + 1) % 4;
    phrases += 1;
  }
  silence = 0;
  if (!hasRange) {
    // The first note seeds a span of ±5, so the range is at least 10 wide and position never
    // divides by zero. After that the range only widens.
    noteLow = note - 5;
    noteHigh = note + 5;
    hasRange = true;
    phrases = 1;
  } else {
    noteLow = std::min(noteLow, note);
    noteHigh = std::max(noteHigh, note);
  }
  // Maps the note into [0.1, 0.9]. With a range of 60–70, note 65 gives 0.5.
  const float position = 0.1f + 0.8f * (note - noteLow) / (noteHigh - noteLow);
  // The brush jumps to the note on the first voiced frame after silence, and eases with tau 0.15 s
  // after that.
  brush = painting ? brush + float(follow(step, 0.15)) * (position - brush) : position;
  painting = true;
  const std::array<float, 3>& colour = kGlazes[std::size_t(glazeIndex)];
  for (int band = 0; band < kGlazeBands; ++band) {
    const double apart = ((band + 0.5) / kGlazeBands - brush) / 0.06;
    // A Gaussian of width 0.06 around the brush over the band centres, scaled by the step and
    // capped at 1.
    const float amount = float(std::min(1.0, 0.9 * std::exp(-apart * apart) * step));
    if (!(amount > 0)) continue;
    float& cover = coverage[std::size_t(band)];
    // A bare band takes the colour at once. A covered band blends by 3×amount/cover at most, so
    // thin paint over thick cover only tints it.
    const float mix = cover == 0 ? 1.0f : std::min(1.0f, 3 * amount / std::max(amount, cover));
    for (std::size_t channel = 0; channel < 3; ++channel) {
      float& value = ringColour[std::size_t(band)][channel];
      value += mix * (colour[channel] - value);
    }
    cover = std::min(1.0f, cover + amount);
  }
}

PotRecord WheelClay::record(bool forExport) const {
  const float c = std::clamp(collapse, 0.0f, 1.0f);
  const float t = std::clamp(tempo, 0.0f, 1.0f);
  // A full slump cuts the height by 55%, and tempo scales it by 0.88–1.12. With loud=1, high=1, no
  // slump and t=0.5: 0.295 m.
  const float height = (1 - 0.55f * c) * (0.11f + 0.15f * loud + 0.035f * high) * (0.88f + 0.24f * t);
  PotRecord pot{};
  pot[0] = height;
  pot[1] = (1 - 0.5f * c) * 0.046f * low + 0.028f * c;
  pot[2] = (1 - c) * 0.026f * high;
  pot[3] = 0.013f - 0.004f * loud + 0.004f * c;
  for (int ring = 0; ring < kPotRings; ++ring) {
    // Ring heights are fractions of the pot's height, and the grooves vanish at full slump.
    pot[std::size_t(4 + ring)] = height * ringHeight[std::size_t(ring)];
    pot[std::size_t(8 + ring)] = (1 - c) * 0.013f * ringLevel[std::size_t(ring)];
  }
  pot[7] = forExport ? 0.0f : 0.016f * c;
  pot[11] = forExport ? 0.0f : 0.22f * c;
  pot[12] = (1 - 0.5f * c) * 0.034f * mid;
  // The base radius runs from 0.0792 at tempo 0 down to 0.0648 at tempo 1.
  pot[13] = 0.072f * (1.1f - 0.2f * t);
  return pot;
}

std::array<float, kGlazeBands> WheelClay::packedGlaze() const {
  std::array<float, kGlazeBands> packed{};
  for (int band = 0; band < kGlazeBands; ++band) {
    const auto& colour = ringColour[std::size_t(band)];
    packed[std::size_t(band)] = packGlaze(colour[0], colour[1], colour[2], coverage[std::size_t(band)]);
  }
  return packed;
}

void WheelClay::startAfresh() {
  low = mid = high = loud = 0;
  tempo = 0.5f;
  songLow = songMid = songHigh = songLoud = songSeconds = songBeats = 0;
  ringLevel = ringHeight = ringTarget = {};
  ringIndex = -1;
  ringSteps = 0;
  // Starting this large means no ring counts as freshly kicked.
  secondsSinceKick = 1e9;
  // The fresh lump starts fully slumped, and slump() lifts it outside a break.
  collapse = 1;
  inBreak = false;
  coverage = {};
  ringColour = {};
  painting = false;
  glazeIndex = 0;
  hasRange = false;
  silence = 0;
  phrases = 0;
}

std::array<double, 5> wheelSongTargets(const WheelClay& clay) {
  // Under 8 s of song the targets are neutral: all levels 0 and tempo 0.5.
  if (clay.songSeconds < 8) return {0, 0, 0, 0, 0.5};
  const double seconds = clay.songSeconds;
  const double low = clay.songLow / seconds, mid = clay.songMid / seconds, high = clay.songHigh / seconds;
  const double sum = low + mid + high;
  const auto share = [sum](double part) {
    const double of = sum > 0.000001 ? part / sum : 1.0 / 3;
    // A band's share of the total maps 1/3 to 0.55; a share of 0.2 gives 0.15 and 0.5 gives 1.0
    // after clamping. Loudness maps a mean of 0.15 to 0.25 (by the floor) and 0.7 to 1.
    return std::clamp(0.55 + 3 * (of - 1.0 / 3), 0.1, 1.0);
  };
  return {share(low), share(mid), share(high), std::clamp((clay.songLoud / seconds - 0.15) / 0.55, 0.25, 1.0),
          clay.songBeats > 0 ? tempoTarget(clay.songBeats, seconds) : 0.5};
}

double potRadius(const PotRecord& pot, double y) {
  const double tall = std::max<double>(pot[0], 0.0001);
  // y is held within [0, height], and t runs from 0 at the foot to 1 at the lip.
  const double at = std::clamp(y, 0.0, tall);
  const double t = at / tall;
  const double base = pot[13] > 0 ? pot[13] : 0.072;
  const auto bulge = [t](double size, double centre, double width) {
    const double u = (t - centre) / width;
    return size * std::exp(-u * u);
  };
  double radius = base - 0.01 * t + bulge(pot[1], 0.34, 0.24) + bulge(pot[12], 0.68, 0.2) + bulge(pot[2], 1, 0.17);
  for (int ring = 0; ring < kPotRings; ++ring) {
    // Each ring cuts a Gaussian groove about 0.011 m wide at its height, as deep as its depth
    // value.
    const double u = (at - pot[std::size_t(4 + ring)]) / 0.011;
    radius -= pot[std::size_t(8 + ring)] * std::exp(-u * u);
  }
  return std::max(double(pot[3]) + 0.018, radius);
}

float packGlaze(float red, float green, float blue, float cover) {
  // Red uses bits 18 and up, green 13, blue 8, and cover the low 8. The largest value is 8388607,
  // below 2^24, so the float holds it exactly.
  return float(rounded(red, 31) * 262144 + rounded(green, 31) * 8192 + rounded(blue, 31) * 256 + rounded(cover, 255));
}

// Reads back the low 8 bits; a non-finite or negative value gives 0.
int glazeCover(float packed) { return std::isfinite(packed) && packed >= 0 ? int(packed) % 256 : 0; }

}  // namespace lum
