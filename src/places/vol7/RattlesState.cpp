/*
 * Simulates the six rattles from one RattlesInput per frame. step gathers dt, and once a
 * millisecond is pending it runs one step of at most 0.05 s. That step normalises each sixth of
 * the bands into levels and the loudness into swell, and detects whole-beat crossings. It then
 * calls choreograph and the beat follower, sets the spring targets, and integrates every spring in
 * substeps of at most 1/240 s. reset rebuilds all fields and reseeds three separate draw streams;
 * beadRandom and orderRandom carry two of them on afterwards.
 */
#include "places/vol7/RattlesState.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "places/common/BusyBoxFrame.h"

namespace lum {
namespace {

constexpr double kPi = std::numbers::pi;
// Time beyond 0.05 s in one step is dropped, not carried over. A 0.2 s frame advances the rattles
// only 0.05 s, in ceil(0.05 × 240) = 12 substeps.
constexpr double kLongestStep = 0.05;
constexpr double kSubstepsASecond = 240;
// How readily each rattle hops, ball to flower.
constexpr RattleReals kHopEase = {0.85, 1.0, 0.9, 0.85, 0.7, 1.1};

double finiteOrZero(double v) { return std::isfinite(v) ? v : 0.0; }
// The fraction of the gap an exponential follower closes in h seconds with the given time
// constant: h = 0.05 and seconds = 2 give about 0.025.
double ease(double h, double seconds) { return 1 - std::exp(-h / seconds); }

// The mean of the non-negative finite levels from `lo` up to `hi` (exclusive), counted over the whole span.
double sixthMean(const RattlesInput& in, std::size_t lo, std::size_t hi) {
  // Negative levels count as 0. The sum is divided by the full span even when bandCount cuts it
  // short, so missing bands pull the mean down.
  double sum = 0;
  for (std::size_t i = lo; i < std::min(hi, in.bandCount); ++i) {
    if (std::isfinite(in.bands[i])) sum += std::max(0.0f, in.bands[i]);
  }
  return sum / double(hi - lo);
}

}  // namespace

double rattleHopStrength(bool fired, bool kick, double kickStrength, double swell) {
  // The clamped kick strength, or the swell when there is no kick, scales the hop between 0.42 ×
  // 0.6 = 0.252 and 0.42. A kick of strength 0.5 gives 0.336, and a non-finite strength counts as
  // 0.
  if (!fired) return 0;
  const double c = kick ? std::clamp(finiteOrZero(kickStrength), 0.0, 1.0) : std::clamp(swell, 0.0, 1.0);
  return 0.42 * (0.6 + 0.4 * c);
}

double rattleSectionPush(std::int32_t section) {
  switch (section) {
    case 1: return 1.05;
    case 3: return 0.7;
    case 4: return 0.3;
    default: return 0;
  }
}

// Assigning a default RattlesState wipes every field, the beat follower included, before the three
// seeded passes fill in their parts.
void RattlesState::reset(std::uint32_t seed) {
  *this = RattlesState{};
  seedBeads(seed);
  seedSpotsAndMarks(seed);
  seedSides(seed);
}

void RattlesState::seedBeads(std::uint32_t seed) {
  // Or-ing in 1 keeps the draw state odd, and so never zero.
  std::uint32_t draws = seed | 1u;
  for (int m = 0; m < kRattleBeads; ++m) {
    beads[m] = {(2 * busyDraw(draws) - 1) * 1.4, m % 2 == 0 ? -0.59 : -0.09, 0, 0};
  }
  // The draw state left after the eight beads becomes beadRandom, so throwBeads continues the same
  // stream.
  beadRandom = draws;
}

void RattlesState::seedSpotsAndMarks(std::uint32_t seed) {
  // A different multiplier gives the spots and marks their own stream, independent of the bead
  // positions.
  std::uint32_t draws = (seed * 0x9E3779B1u) | 1u;
  spot = {0, 1, 2, 3, 4, 5};
  // Shuffles the six spots from the top index down, swapping each with a busyChoice among the
  // first i + 1. fromSpot then equals spot, and with moveProgress at 1 no rattle starts mid-move.
  for (int i = kRattles - 1; i >= 1; --i) std::swap(spot[i], spot[busyChoice(draws, std::uint32_t(i) + 1)]);
  fromSpot = spot;
  // The rattle on kFeaturedSpot gets full weight and the others 0.35; weight scales their levels,
  // spring targets and hops.
  for (int k = 0; k < kRattles; ++k) weight[k] = spot[k] == kFeaturedSpot ? 1.0 : 0.35;
  RattleInts order = {0, 2, 4, 5, 1, 0};
  // The mark values are shuffled the same way from the same stream, which orderRandom then carries
  // on.
  for (int i = kRattles - 1; i >= 1; --i) std::swap(order[i], order[busyChoice(draws, std::uint32_t(i) + 1)]);
  for (int k = 0; k < kRattles; ++k) marks[k] = marksShown[k] = order[k];
  orderRandom = draws;
}

void RattlesState::seedSides(std::uint32_t seed) {
  // Each side is one draw compared with 0.5, giving +1 or −1. The three rings start 0.42 apart
  // from a base of −0.57 plus 0.3 times one more draw.
  std::uint32_t draws = (seed ^ 0x6B79A5C3u) * 0x9E3779B1u;
  flowerSide = busyDraw(draws) < 0.5 ? 1 : -1;
  rolySide = busyDraw(draws) < 0.5 ? 1 : -1;
  turnDirection = busyDraw(draws) < 0.5 ? 1 : -1;
  const double r = -0.57 + 0.3 * busyDraw(draws);
  rings = {r, r + 0.42, r + 0.84};
}

void RattlesState::step(const RattlesInput& in) {
  const double dt = finiteOrZero(in.dt);
  // Time gathers across frames until a millisecond is pending. A zero, negative or non-finite dt
  // neither adds time nor steps.
  if (dt > 0) pendingTime += dt;
  if (!(dt > 0) || pendingTime < 0.001) return;
  const double h = std::min(pendingTime, kLongestStep);
  pendingTime = 0;
  // Saved before hearBands, so rise measures only how much the barrel's level grew in this step.
  previousLevels = levels;
  hearBands(in, h);
  hearSwell(in.rms, h);
  const double b = finiteOrZero(in.beats);
  // A whole beat counts only when the integer part of beats grows between two steps, so the first
  // step never pushes. db ignores backward jumps and caps forward ones at 4 beats.
  const bool crossed = hasLastBeats && std::floor(b) > std::floor(lastBeats);
  const double db = hasLastBeats ? std::clamp(b - lastBeats, 0.0, 4.0) : 0.0;
  lastBeats = b;
  hasLastBeats = true;
  choreograph(in, b, db, h);
  // The follower's bool decides whether this step fires a beat hop; its strength comes from the
  // kick or the current swell.
  startHops(in, rattleHopStrength(followBeat(in, h), in.kick, in.kickStrength, swell));
  // lively runs from 0.7 in quiet to 1.15 at full swell and scales the spring targets. The ball
  // target follows sin(π b / 2), one cycle every four beats, and the ring follows the cosine, one
  // beat ahead.
  const double lively = 0.7 + 0.45 * swell;
  const double ballTarget = std::sin(kPi * b / 2) * lively * 0.95 * levels[kBall] * weight[kBall];
  const double ringTarget = std::cos(kPi * b / 2) * lively * 0.34 * levels[kRing] * weight[kRing];
  const double rise = std::max(0.0f, levels[kBarrel] - previousLevels[kBarrel]) * weight[kBarrel];
  if (crossed) pushOnWholeBeat(b, lively);
  followMelody(in, h);
  // sR and cR are read once, after choreograph has run, and shared by every substep.
  const int n = std::max(1, int(std::ceil(h * kSubstepsASecond)));
  const double sR = std::sin(barrelAngle);
  const double cR = std::cos(barrelAngle);
  for (int i = 0; i < n; ++i) substep(h / n, ballTarget, ringTarget, lively, rise, i == 0, sR, cR);
}

void RattlesState::hearBands(const RattlesInput& in, double h) {
  const std::size_t n = in.bands ? in.bandCount : 0;
  for (int i = 0; i < kRattles; ++i) {
    // Each rattle reads the slice from n·i/6 to n·(i+1)/6, at least one band wide. 64 bands give
    // the edges 0, 10, 21, 32, 42, 53, 64, while 3 bands give each band to two rattles.
    const std::size_t lo = n * std::size_t(i) / kRattles;
    const std::size_t hi = std::max(lo + 1, n * std::size_t(i + 1) / kRattles);
    const double mean = n == 0 ? 0.0 : sixthMean(in, lo, hi);
    const bool heard = mean > 0.003;
    // The peak decays with a 6 s time constant only while the slice is heard, so silence leaves it
    // unchanged. 0.006 is its floor.
    if (heard) peaks[i] = std::max(peaks[i] * std::exp(-h / 6), mean);
    peaks[i] = std::max(peaks[i], 0.006);
    // The target is the slice's share of its peak, with the bottom fifth cut off and a 1.2 power
    // applied. A mean at 0.6 of the peak gives ((0.6 − 0.2) / 0.8)^1.2 ≈ 0.435.
    const double target =
        heard ? std::pow(std::clamp((std::min(1.0, mean / peaks[i]) - 0.2) / 0.8, 0.0, 1.0), 1.2) : 0.0;
    const double level = levels[i];
    // A level can climb its whole range in 0.05 s but falls at most 0.9 a second, and it stays
    // within 0 to 1.
    levels[i] = float(std::clamp(std::max(level - 0.9 * h, std::min(level + h / 0.05, target)), 0.0, 1.0));
  }
}

void RattlesState::hearSwell(double rms, double h) {
  const double r = std::max(0.0, finiteOrZero(rms));
  // The RMS is smoothed with a 2 s time constant and measured against a peak that decays over 20 s
  // with a floor of 0.02. Swell is therefore loudness relative to the recent loudest.
  rmsSmooth += (r - rmsSmooth) * ease(h, 2);
  if (rmsSmooth > 0.002) rmsPeak = std::max(rmsPeak * std::exp(-h / 20), rmsSmooth);
  rmsPeak = std::max(rmsPeak, 0.02);
  swell = std::clamp(rmsSmooth / rmsPeak, 0.0, 1.0);
}

bool RattlesState::followBeat(const RattlesInput& in, double h) {
  BeatInput beat;
  beat.beats = finiteOrZero(in.beats);
  beat.rate = finiteOrZero(in.rate);
  beat.trackerBeats = finiteOrZero(in.trackerBeats);
  beat.trackerLocked = in.trackerLocked;
  // A kick adds 1 and an onset adds 0.5 plus the swell to the strength handed to the follower.
  beat.strength = (in.kick ? 1.0 : 0.0) + (in.onset ? 0.5 + swell : 0.0);
  beat.fallbackEvent = in.kick;
  beat.dt = h;
  return follower.step(beat, 0);
}

void RattlesState::startHops(const RattlesInput& in, double q) {
  const double f = rattleSectionPush(in.section);
  for (int k = 0; k < kRattles; ++k) {
    // A section push lifts even light rattles at 0.7 of its value, while a beat hop scales by
    // weight alone. Under hop's gravity of 30, the launch speed sqrt(60 · ease · g) reaches a
    // height of ease · g. The featured ball on a full hop (g = 0.42) starts at about 4.63 and
    // peaks near 0.357.
    const double g = std::max(f * std::max(0.7, weight[k]), q * weight[k]);
    if (g > 0) {
      const double v = std::sqrt(60 * kHopEase[k] * g);
      // A new hop only raises the speed, and only below a height of 0.25, so hops do not stack
      // mid-air.
      if (hopHeight[k] < 0.25 && v > hopSpeed[k]) hopSpeed[k] = v;
    }
    // Every step that arrives with section 2 adds to each rattle's tilt speed.
    if (in.section == 2) tiltSpeed[k] += 1.2;
  }
}

void RattlesState::pushOnWholeBeat(double b, double lively) {
  const double paddles = levels[kPaddles] * weight[kPaddles];
  // Open paddles are knocked shut in proportion to their weighted level.
  if (paddles > 0.08 && paddlesOpen > 0.05) paddlesSpeed -= 24 * paddles;
  const double roly = levels[kRolyPoly] * weight[kRolyPoly];
  if (roly > 0.05) {
    // The roly-poly is pushed the way it already moves; from rest, its side flips with beat
    // parity. The push fades to nothing as the lean nears its 0.5 limit.
    double side = rolySpeed > 0 ? 1.0 : -1.0;
    if (rolySpeed == 0) side = std::fmod(std::floor(b), 2.0) == 0 ? rolySide : -rolySide;
    rolySpeed += std::max(0.0, 1 - 2 * std::abs(rolyLean)) * side * 2.6 * roly * lively;
  }
  const double flower = levels[kFlower] * weight[kFlower];
  if (flower > 0.02) {
    flowerSpeed += lively * flower * 2.2 * flowerSide;
    // The side flips after each push, so successive whole beats shake the flower back and forth.
    flowerSide = -flowerSide;
  }
}

void RattlesState::followMelody(const RattlesInput& in, double h) {
  double m = 0;
  if (in.melodyVoiced && std::isfinite(in.melodyNote) && in.melodyNote > 0) {
    // The first voiced note seeds the centre, which then follows the notes with an 8 s time
    // constant. The offset is the note's distance from the centre over 5, clamped: a note 2.5
    // above the centre gives 0.5.
    if (!hasMelodyCentre) {
      melodyCentre = in.melodyNote;
      hasMelodyCentre = true;
    }
    melodyCentre += (in.melodyNote - melodyCentre) * ease(h, 8);
    m = std::clamp((in.melodyNote - melodyCentre) / 5, -1.0, 1.0);
  }
  // The offset eases at a rate of 4 a second and returns to 0 whenever no valid note is voiced.
  // voicedSmooth follows voicing over 0.2 s.
  melodyOffset += (m - melodyOffset) * (1 - std::exp(-4 * h));
  voicedSmooth += ((in.melodyVoiced ? 1.0 : 0.0) - voicedSmooth) * ease(h, 0.2);
}

void RattlesState::substep(double dt, double ballTarget, double ringTarget, double lively, double rise, bool first,
                           double sR, double cR) {
  for (int k = 0; k < kRattles; ++k) hop(k, dt, sR, cR);
  // Each spring updates its speed first and then its position with the new speed. The constants
  // give the ball ω = 7 with damping ratio 0.55, the ring ω = 9 and 0.45, the paddles ω = 14 and
  // 0.6, the roly-poly ω = 8.2 and 0.12, and the flower ω = 9 and 0.25.
  ballRollSpeed += dt * (49 * (ballTarget - ballRoll) - 7.7 * ballRollSpeed);
  ballRoll += dt * ballRollSpeed;
  ringRockSpeed += dt * (81 * (ringTarget - ringRock) - 8.1 * ringRockSpeed);
  ringRock += dt * ringRockSpeed;
  // Comes after the ring's update, so the rings slide on this substep's rock.
  slideRings(ringRock, dt);
  const double open = levels[kPaddles] * weight[kPaddles] * 0.62 * lively;
  const double v = paddlesSpeed + dt * (196 * (open - paddlesOpen) - 16.8 * paddlesSpeed);
  const double x = paddlesOpen + dt * v;
  // Closing through 0 bounces the paddles back at 0.3 of their speed, and the opening is then kept
  // within 0 to 0.9.
  paddlesSpeed = v < 0 && x < 0 ? -0.3 * v : v;
  paddlesOpen = std::clamp(x, 0.0, 0.9);
  rolySpeed += dt * (-67.24 * rolyLean - 1.968 * rolySpeed);
  rolyLean = std::clamp(rolyLean + dt * rolySpeed, -0.5, 0.5);
  flowerSpeed += dt * (-81 * flowerShake - 4.5 * flowerSpeed);
  flowerShake = std::clamp(flowerShake + dt * flowerSpeed, -0.32, 0.32);
  // Beads are thrown once per step, on its first substep, and tumbleBeads runs last in every
  // substep.
  if (first && rise > 0) throwBeads(rise, lively, sR, cR);
  tumbleBeads(dt, sR, cR);
}

void RattlesState::hop(int k, double dt, double sR, double cR) {
  if (hopHeight[k] > 0 || hopSpeed[k] > 0) {
    const double startSpeed = hopSpeed[k];
    // Gravity is 30 units per second squared while the rattle is in the air.
    hopSpeed[k] -= 30 * dt;
    hopHeight[k] += hopSpeed[k] * dt;
    if (hopHeight[k] <= 0) {
      hopHeight[k] = 0;
      // On landing, the hop's speed kicks the tilt. A fall faster than 2 bounces back at a quarter
      // of that speed, and a slower one stops.
      tiltSpeed[k] -= 0.1 * hopSpeed[k];
      hopSpeed[k] = hopSpeed[k] < -2 ? -0.25 * hopSpeed[k] : 0.0;
      // startSpeed is the speed before this substep's gravity, and it decides whether the barrel
      // landed hard.
      if (k == kBarrel && startSpeed < -2) {
        // A hard landing makes the beads jump inside.
        for (RattleBead& bead : beads) {
          bead.vx += -0.5 * startSpeed * sR;
          bead.vy += -0.5 * startSpeed * cR;
        }
      }
    }
  }
  // Tilt is a stiff spring, ω = 24 with damping ratio 0.38, held within ±0.22.
  tiltSpeed[k] += dt * (-576 * tilt[k] - 18.24 * tiltSpeed[k]);
  tilt[k] = std::clamp(tilt[k] + dt * tiltSpeed[k], -0.22, 0.22);
}

void RattlesState::throwBeads(double rise, double lively, double sR, double cR) {
  for (RattleBead& bead : beads) {
    // Each bead takes two draws from beadRandom. The throw goes along (sR, cR) by 20 · rise ·
    // lively · (0.6 + 0.8u), and sideways along (cR, −sR) by 28 · rise · (v − 0.5).
    const double u = busyDraw(beadRandom);
    const double v = busyDraw(beadRandom);
    const double up = 20 * rise * (0.6 + 0.8 * u) * lively;
    const double aside = 1.4 * 20 * rise * (v - 0.5);
    bead.vx += up * sR + aside * cR;
    bead.vy += up * cR - aside * sR;
  }
}

}  // namespace lum
