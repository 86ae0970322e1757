/*
 * Turns the band levels into the flight deck's panel state and packs it, together with the streak
 * and the pass, into the 44-float block the shaders read. Each frame FlightDeckGauges::update runs
 * first: it measures twelve band groups against their own decaying peaks and eases every gauge
 * toward them. FlightDeckFlight::move then advances the flight clock from the beat count.
 * flightDeckStreak and flightDeckPass are pure functions of a clock value that take every random
 * choice from flightDeckUnit of the slot number, so the same clock always yields the same streak
 * and the same pass. flightDeckBlock reads gauges and flight and lays them out four floats a row.
 */
#include "places/vol5/FlightDeckPanel.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace lum {

namespace {

constexpr double kTwoPi = 2 * std::numbers::pi;
constexpr std::uint32_t kGolden = 0x9E3779B1u;
// Streak slots are 11 clock seconds long. A streak begins somewhere in the first 10.1 s of its
// slot and lasts 0.9 s, so it ends before the next slot begins.
constexpr double kStreakEvery = 11;
constexpr double kStreakSeconds = 0.9;
// A pass takes 40 s of its period, so flightDeckPass needs a period longer than this.
constexpr double kPassSeconds = 40;

bool positiveFinite(double value) { return value > 0 && std::isfinite(value); }

// NaN and infinity give 0 instead of spreading into the block.
double fraction(double x) { return std::isfinite(x) ? x - std::floor(x) : 0.0; }

// Cubic ease on 0..1. Callers cap x at 1 before calling.
double smoothStep(double x) { return x * x * (3 - 2 * x); }

// The whole part of a slot number, wrapped so that very long flights keep drawing fresh numbers.
std::uint32_t slotNumber(double k) { return static_cast<std::uint32_t>(std::fmod(k, 1'000'000.0)); }

// The mean of meters[from, to). Every caller passes to > from.
double meanOf(const std::array<float, FlightDeckGauges::kMeters>& meters, int from, int to) {
  double sum = 0;
  for (int j = from; j < to; ++j) sum += meters[j];
  return sum / (to - from);
}

// Per pass kind: two sizes, and the low..high range the pass's offset is drawn from. Kind 5 has
// zero sizes and offset 0.
struct PassShape {
  float first, second, low, high;
};
constexpr std::array<PassShape, 6> kPassShapes = {{{30, 12, -1, 3},
                                                   {42, 16, -5, 4},
                                                   {16, 5.5f, -1.5f, 1},
                                                   {14, 5, -1.5f, 0.8f},
                                                   {48, 22, -6, 2},
                                                   {0, 0, 0, 0}}};
// Without a fixed kind, slot i gets kind kPassOrder[i % 6], so slot 0 gets kind 1 and the six
// kinds recur in this order.
constexpr std::array<std::int32_t, 6> kPassOrder = {1, 0, 2, 3, 4, 5};

}  // namespace

// Hashes n and keeps 24 bits of (v >> 8) ^ (v >> 24), which scales to [0, 1).
double flightDeckUnit(std::uint32_t n) {
  std::uint32_t v = n;
  v ^= v >> 16;
  v *= 0x7FEB352Du;
  v ^= v >> 15;
  v *= 0x846CA68Bu;
  return double((v >> 8) ^ (v >> 24)) * 0x1p-24;
}

float FlightDeckGauges::meanMeter() const { return float(meanOf(meters, 0, kMeters)); }

void FlightDeckGauges::update(const float* bands, std::size_t count, double step) {
  // A zero, negative or non-finite step leaves every gauge as it was.
  if (!positiveFinite(step)) return;
  // The step is capped at 0.1 s, so a long frame cannot jump the easing.
  const double d = std::min(step, 0.1);
  for (int j = 0; j < kMeters; ++j) {
    // Group j is bands [j·count/12, (j+1)·count/12), widened to at least one band. With 8 bands,
    // meters 0 and 1 both read band 0. With no bands, to equals from and the mean is 0.
    const std::size_t from = std::size_t(j) * count / kMeters;
    const std::size_t to = std::min(std::max(std::size_t(j + 1) * count / kMeters, from + 1), count);
    double sum = 0;
    for (std::size_t i = from; i < to; ++i) {
      if (std::isfinite(bands[i]) && bands[i] > 0) sum += bands[i];
    }
    const double mean = to > from ? sum / double(to - from) : 0.0;
    double level = 0;
    if (mean > 0.02) {
      // Only a group louder than 0.02 moves its peak. The peak decays with a 6 s time constant and
      // jumps to any louder mean, so the level reads 1 at the group's own loudest.
      peaks[j] = std::max(peaks[j] * std::exp(-d / 6), mean);
      level = std::clamp(peaks[j] < 0.02 ? mean / 0.02 : mean / peaks[j], 0.0, 1.0);
    }
    // The meter rises at most 20 a second and falls at most 1.4 a second toward the level. From 0
    // with d = 0.016 it can reach 0.32 in one frame.
    meters[j] = float(std::clamp(std::max(meters[j] - 1.4 * d, std::min(meters[j] + d / 0.05, level)), 0.0, 1.0));
  }
  const double avg = meanOf(meters, 0, kMeters);
  const double lower = meanOf(meters, 0, 6), upper = meanOf(meters, 6, kMeters);
  // Music counts as present while the mean meter is above 0.01.
  music = avg > 0.01;
  airspeed = float(std::clamp(std::max(airspeed - 5 * d / 6, std::min(airspeed + d / 0.05, avg)), 0.0, 1.0));
  // Tilt is how much louder the upper six meters are than the lower six. slowTilt follows it with
  // a 4 s time constant. Bank eases toward three times the difference between them, clamped and
  // scaled to ±0.45, so bank answers changes in tilt and levels off when the tilt holds.
  const double tilt = upper - lower;
  slowTilt += (tilt - slowTilt) * (1 - std::exp(-0.25 * d));
  bank += float((std::clamp(3 * (tilt - slowTilt), -1.0, 1.0) * 0.45 - bank) * (1 - std::exp(-2.5 * d)));
  // Pitch aims at 2·avg − 0.5. An avg of 0.25 holds level, 0.75 gives full nose-up, and silence
  // returns pitch to 0.
  const double pitchAim = music ? std::clamp(2 * avg - 0.5, -1.0, 1.0) : 0.0;
  pitch += float((pitchAim - pitch) * (1 - std::exp(-2.5 * d)));
  slowLevel += (avg - slowLevel) * (1 - std::exp(-d / 1.5));
  // slowLevel lags avg with a 1.5 s time constant, so climb shows swells in loudness rather than
  // loudness itself.
  climb += float((std::clamp(5 * (avg - slowLevel), -1.0, 1.0) - climb) * (1 - std::exp(-3 * d / 0.35)));
  if (music) {
    const int loudest = int(std::max_element(meters.begin(), meters.end()) - meters.begin());
    // The loudest meter sets the heading at its index times 0.5235988 rad, so meter 6 aims at
    // about 3.14.
    double turn = double(float(loudest) * 0.5235988f) - card;
    // Wraps the turn into [−π, π) so the card takes the short way round. From 0.2 toward 5.9, the
    // turn is about −0.58.
    turn -= kTwoPi * std::floor(turn / kTwoPi + 0.5);
    double turned = card + turn * (1 - std::exp(-5 * d));
    // Keeps the card in [0, 2π).
    turned -= kTwoPi * std::floor(turned / kTwoPi);
    card = float(turned);
  }
  for (int k = 0; k < 4; ++k) {
    // Quarter k eases toward the mean of meters 3k to 3k+2.
    quarters[k] += float((meanOf(meters, 3 * k, 3 * k + 3) - quarters[k]) * (1 - std::exp(-1.5 * d)));
  }
}

void FlightDeckFlight::move(double beats, double step, bool music) {
  if (!positiveFinite(step)) return;
  if (music) {
    const double g = beats - lastBeat;
    // The clock moves half a second per beat since the last call. It moves only for a forward gap
    // under 4 beats after a beat has been heard, so a jump or restart in the beat count moves
    // nothing.
    if (beatHeard && std::isfinite(beats) && g > 0 && g < 4) clock += g * 0.5;
  } else if (std::isfinite(clock) && clock >= 0) {
    // In silence the clock stands still except during a streak under way. This uses the same slot
    // hash as flightDeckStreak, and each step advances at most 0.1 s and the frame step, never
    // past the streak's end.
    const double k = std::floor(clock / kStreakEvery);
    const double begins = kStreakEvery * k + 10.1 * flightDeckUnit(slotNumber(k) * kGolden + 97);
    const double ends = begins + kStreakSeconds;
    if (begins <= clock && clock < ends) clock += std::min({ends - clock, 0.1, step});
  }
  // lastBeat is updated in silence too, so when music resumes the gap is measured from the latest
  // count.
  if (std::isfinite(beats)) {
    lastBeat = beats;
    beatHeard = true;
  }
}

FlightDeckStreak flightDeckStreak(double x) {
  FlightDeckStreak streak;
  // A negative or non-finite clock gives envelope 0, so no streak is drawn.
  if (!std::isfinite(x) || x < 0) return streak;
  const double k = std::floor(x / kStreakEvery);
  const std::uint32_t h = slotNumber(k) * kGolden;
  // f runs 0..1 across the streak. If the slot's unit is 0.5, the streak starts 5.05 s into the
  // slot, and 5.5 s into the slot gives f = 0.5.
  const double f = (x - kStreakEvery * k - 10.1 * flightDeckUnit(h + 97)) / kStreakSeconds;
  if (f < 0 || f > 1) return streak;
  // The streak starts at x = a in −0.5..0.5 and y = b in 0.17..0.22, then runs 0.2 along an angle
  // c of 0.45..1.2 rad, mirrored by the sign of s.
  const double a = flightDeckUnit(h + 98) - 0.5;
  const double b = 0.17 + 0.05 * flightDeckUnit(h + 99);
  const double c = 0.45 + 0.75 * flightDeckUnit(h + 100);
  const double s = flightDeckUnit(h + 101) < 0.5 ? -c : c;
  const double e = (2 - f) * f;
  // The tail stays at the start until e passes 0.35 and trails the head by 0.35 of e after that.
  const double e2 = std::max(e - 0.35, 0.0);
  streak.headX = float(a + 0.2 * std::sin(s) * e);
  streak.headY = float(b - 0.2 * std::cos(s) * e);
  streak.tailX = float(a + 0.2 * std::sin(s) * e2);
  streak.tailY = float(b - 0.2 * std::cos(s) * e2);
  // Fades in over the first 15% of the streak and out over the last 40%.
  streak.envelope = float(smoothStep(std::min(f / 0.15, 1.0)) * smoothStep(std::min((1 - f) / 0.4, 1.0)));
  return streak;
}

FlightDeckPass flightDeckPass(double z, double period, std::int32_t fixedKind) {
  FlightDeckPass pass;
  // A period of 40 s or less, or NaN, gives no pass (position −1).
  if (!(period > kPassSeconds) || !std::isfinite(z) || z < 0) return pass;
  const double k = std::floor(z / period);
  // The pass starts 40 s before the period ends, but never later than 45 s into the period. A
  // period of 300 gives q over 45..85 s; a period of 70 gives 30..70 s.
  const double q = (z - k * period - std::min(period - kPassSeconds, 45.0)) / kPassSeconds;
  if (q < 0 || q > 1) return pass;
  const std::uint32_t i = slotNumber(k);
  pass.position = q;
  pass.kind = fixedKind >= 0 ? fixedKind % 6 : kPassOrder[i % 6];
  // The seed mixes kind and slot, so side and offset change from pass to pass.
  const std::uint32_t seed = std::uint32_t(pass.kind) * 977u + i * kGolden;
  const PassShape& shape = kPassShapes[pass.kind];
  pass.side = flightDeckUnit(seed + 13) < 0.5 ? -1.0f : 1.0f;
  pass.offset = float(shape.low + flightDeckUnit(seed + 14) * (shape.high - shape.low));
  pass.firstSize = shape.first;
  pass.secondSize = shape.second;
  return pass;
}

FlightDeckBlock flightDeckBlock(float aspect, double beats, const FlightDeckGauges& gauges,
                                const FlightDeckFlight& flight) {
  // Negative or non-finite beats read as 0.
  const double b = std::isfinite(beats) && beats >= 0 ? beats : 0.0;
  const float avg = gauges.meanMeter();
  const FlightDeckStreak streak = flightDeckStreak(flight.clock);
  // Passes run on the clock plus the launch's offset; streaks run on the clock alone.
  const FlightDeckPass pass = flightDeckPass(flight.clock + flight.offset, flight.passPeriod, flight.passKind);
  const bool passing = pass.position >= 0;
  const auto unitClamp = [](float v) { return std::clamp(v, 0.0f, 1.0f); };
  FlightDeckBlock block{};
  // Eleven rows fill the block in order. Row 0 carries the aspect (1 if not positive) and a phase
  // of 0.2 per beat that wraps every 320 beats. Row 7 carries the pass position, −1 with no pass.
  // Row 8 carries a pulse of 1.6·avg, clamped to 1, times sin(π·beats), which peaks mid-beat.
  const float rows[11][4] = {
      {aspect > 0 ? aspect : 1.0f, float(64 * fraction(0.2 * b / 64)), gauges.card,
       std::clamp(gauges.climb, -1.0f, 1.0f)},
      {unitClamp(gauges.airspeed), std::clamp(gauges.bank, -0.45f, 0.45f), std::clamp(gauges.pitch, -1.0f, 1.0f),
       unitClamp(avg)},
      {float(fraction(b / 4)), float(fraction(b / 48)), float(fraction(b / 16)), float(fraction(b / 160))},
      {gauges.quarters[0], gauges.quarters[1], gauges.quarters[2], gauges.quarters[3]},
      {unitClamp(gauges.meters[0]), unitClamp(gauges.meters[1]), unitClamp(gauges.meters[2]),
       unitClamp(gauges.meters[3])},
      {unitClamp(gauges.meters[4]), unitClamp(gauges.meters[5]), unitClamp(gauges.meters[6]),
       unitClamp(gauges.meters[7])},
      {unitClamp(gauges.meters[8]), unitClamp(gauges.meters[9]), unitClamp(gauges.meters[10]),
       unitClamp(gauges.meters[11])},
      {streak.envelope, passing ? float(pass.position) : -1.0f, float(fraction(b)), passing ? float(pass.kind) : 0.0f},
      {std::isfinite(avg) ? float(std::clamp(1.6 * avg, 0.0, 1.0) * std::sin(std::numbers::pi * b)) : 0.0f, 0, 0,
       0},
      {pass.side, pass.offset, pass.firstSize, pass.secondSize},
      {streak.headX, streak.headY, streak.tailX, streak.tailY}};
  // Row r, column c goes to index 4r + c.
  for (int r = 0; r < 11; ++r) {
    for (int c = 0; c < 4; ++c) block[std::size_t(r * 4 + c)] = rows[r][c];
  }
  return block;
}

}  // namespace lum
