// The orchard's two foxes: out of sight until the music hushes below its slow average for 0.8 s, when one whose
// last run began at least 10 s earlier trots across the far field, fox 0 at x = 55 and fox 1 at x = 65.
#include <algorithm>
#include <cmath>

#include "places/vol8/OrchardAnimals.h"

namespace lum {
namespace {

using orchard::Point;

constexpr float kPi = 3.14159265f;
constexpr Point kUp{0, 1, 0, 0};

// A hip's place on the body, forward and to the side, and its offset into the gait cycle; offsets
// of 0 and 0.5 put a leg in step with its diagonal partner and opposite the other pair.
struct FoxLeg {
  float forward, side, phase;
};

// Diagonal pairs 0 and 3, 1 and 2 swing together.
constexpr std::array<FoxLeg, 4> kLegs = {{{0.24f, -0.06f, 0}, {0.24f, 0.06f, 0.5f}, {-0.24f, -0.06f, 0.5f},
                                          {-0.24f, 0.06f, 0}}};

}  // namespace

// Sets a fox running down its lane on a coin flip's direction across the 54 m between z = -30 and
// 24. Zeroing restTime here makes the 10 s wait count from the run's start.
void OrchardAnimals::startFox(std::size_t index) {
  OrchardFox& fox = foxes[index];
  fox.running = true;
  fox.lane = index == 0 ? 55.0f : 65.0f;
  if (draw() < 0.5f) {
    fox.direction = 1;
    fox.along = -30;
    fox.alongEnd = 24;
  } else {
    fox.direction = -1;
    fox.along = 24;
    fox.alongEnd = -30;
  }
  fox.gaitPhase = 0;
  fox.restTime = 0;
  ++foxRuns;
}

void OrchardAnimals::stepFoxes(const OrchardAnimalsHeard& heard, float d) {
  const double loud = std::clamp(static_cast<double>(heard.loudness), 0.0, 1.0);
  // An exponential average over about 6 s: at 60 frames a second the weight is 0.016 / 6 ≈ 0.0027
  // a frame, and a frame of 6 s or longer jumps straight to the current loudness.
  slowLoudness += (loud - slowLoudness) * std::min(static_cast<double>(d) / 6, 1.0);
  const double before = hushTime;
  // Any frame that is not hushed resets the count. With slowLoudness 0.5, loudness 0.29 counts as
  // hushed and 0.31 does not; an average of 0.08 or less never counts, so a quiet stretch after
  // quiet music starts nothing.
  hushTime = loud < 0.6 * slowLoudness && slowLoudness > 0.08 ? before + d : 0;
  foxes[0].restTime += d;
  // True only on the one frame where the hush passes 0.8 s, so a long hush starts at most one fox.
  if (before < 0.8 && 0.8 <= hushTime) {
    if (!foxes[0].running && foxes[0].restTime >= 10) {
      startFox(0);
    } else {
      foxes[1].restTime += d;
      if (!foxes[1].running && foxes[1].restTime >= 10) startFox(1);
    }
  } else {
    foxes[1].restTime += d;
  }
  for (OrchardFox& fox : foxes) {
    if (!fox.running) continue;
    // 3 m/s along z, so a run takes 18 s; the gait advances one cycle for every 0.9 m covered.
    fox.along += 3 * fox.direction * d;
    fox.gaitPhase += 3 * d / 0.9f;
    // The end is tested by direction, so a frame that overshoots alongEnd still ends the run.
    if ((fox.direction > 0 && fox.along >= fox.alongEnd) || (fox.direction < 0 && fox.along <= fox.alongEnd)) {
      fox.running = false;
    }
  }
}

void OrchardAnimals::foxBlobs(const OrchardFox& fox) {
  using namespace orchard;
  if (!fox.running) return;
  // A heading of ±π/2 makes forward (0, 0, ±1), along the run.
  const float psi = fox.direction > 0 ? kPi / 2 : -kPi / 2;
  const Point forward{std::cos(psi), 0, std::sin(psi), 0};
  const Point side{-std::sin(psi), 0, std::cos(psi), 0};
  // 1.5 cm of bob, twice in each gait cycle.
  const float bob = 0.015f * std::sin(4 * kPi * fox.gaitPhase);
  const Point at{fox.lane, 0, fox.along, 0};
  const auto point = [&](float f, float y, float s) { return at + f * forward + y * kUp + s * side; };
  const Point head = point(0.4f, 0.5f + bob, 0);
  const Point tailEnd = point(-0.72f, 0.3f, 0);
  addBox(point(0, 0.4f + bob, 0), 0.33f * forward, 0.11f * kUp, 0.1f * side, kFoxRed);
  addSegment(point(0.25f, 0.44f + bob, 0), head, 0.042f, 0.07f, kFoxRed);
  addBox(head, 0.09f * forward, 0.065f * kUp, 0.06f * side, kFoxRed);
  addBox(head + 0.1f * forward - 0.02f * kUp, 0.06f * forward, 0.03f * kUp, 0.03f * side, kFoxRed);
  addBox(head + 0.15f * forward - 0.02f * kUp, 0.015f * forward, 0.015f * kUp, 0.015f * side, kFoxDark);
  for (float sigma : {-1.0f, 1.0f}) {
    addBox(head - 0.02f * forward + 0.07f * kUp + 0.04f * sigma * side, 0.05f * kUp, 0.015f * forward,
           0.025f * side, kFoxDark);
  }
  addBox(head + 0.02f * forward - 0.04f * kUp, 0.05f * forward, 0.04f * kUp, 0.045f * side, kPale);
  addSegment(point(-0.32f, 0.42f + bob, 0), tailEnd, 0.045f, 0.075f, kFoxRed);
  addBox(tailEnd, 0.07f * forward, 0.05f * kUp, 0.05f * side, kPale);
  // Each foot slides back under the body for half a cycle and swings forward, raised, for the other half.
  for (const FoxLeg& leg : kLegs) {
    const float cycle = fox.gaitPhase + leg.phase - std::floor(fox.gaitPhase + leg.phase);
    // In stance the foot moves from 0.225 m ahead of its hip at cycle 0 to 0.225 m behind at 0.5;
    // in swing it returns from -0.225 to +0.225, so both halves meet with no jump.
    const float reach = leg.forward + 0.9f * (cycle < 0.5f ? 0.25f - cycle : cycle - 0.75f);
    // The foot rests 2 cm up in stance and rises to 9 cm at cycle 0.75.
    const float lift = 0.02f + (cycle < 0.5f ? 0.0f : 0.07f * std::sin(orchard::kTwoPi * (cycle - 0.5f)));
    addSegment(point(leg.forward, 0.36f + bob, leg.side), point(reach, lift, leg.side), 0.0168f, 0.028f, kFoxDark);
  }
}

}  // namespace lum
