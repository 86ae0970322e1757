// The orchard's ground birds: four wild turkeys stepping to the beat clock between x = 18 and 30, each pecking
// instead on every fourth slot of its own, and five crows hopping on every whole beat around (13.5, 0) that
// take off together on a circling flight when the music turns quieter.
#include <algorithm>
#include <cmath>

#include "places/vol8/OrchardAnimals.h"

namespace lum {
namespace {

using orchard::Point;

constexpr float kPi = 3.14159265f;
constexpr Point kUp{0, 1, 0, 0};

// A unit heading in the ground plane; sideOf is that heading turned a quarter turn.
Point facing(float heading) { return {std::cos(heading), 0, std::sin(heading), 0}; }
Point sideOf(float heading) { return {-std::sin(heading), 0, std::cos(heading), 0}; }

Point lerp(Point a, Point b, float t) {
  return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t, a.w + (b.w - a.w) * t};
}

// Slot indices 3, 7, 11 and so on; a negative index never counts.
bool fourthSlot(std::int64_t index) { return index >= 0 && index % 4 == 3; }

// How many beats a step lasts, so that a step takes at least about 0.55 s.
double slotBeats(double beatPeriod) {
  // With a beat period of 0.25 s, two beats give 0.5 s, under 0.55, so a step spans four beats, 1
  // s; at 0.4 s it spans two beats, 0.8 s.
  if (2 * beatPeriod < 0.55) return 4;
  if (beatPeriod < 0.55) return 2;
  return 1;
}

}  // namespace

void OrchardAnimals::moveTurkey(OrchardTurkey& turkey, double beats) {
  // The share of the step done, from the beats heard since it began, held to 0..1.
  const double p = std::clamp((beats - turkey.startBeat) / turkey.stepBeats, 0.0, 1.0);
  turkey.progress = static_cast<float>(p);
  if (turkey.stepping) {
    const float q = turkey.progress;
    // Cubic Hermite basis with unit end tangents. With all three terms, h10 + h01 + h11 reduces to
    // q, a constant speed; dropping h10 or h11 makes the speed zero at that end.
    const float h10 = q * q * q - 2 * q * q + q;
    const float h01 = 3 * q * q - 2 * q * q * q;
    const float h11 = q * q * q - q * q;
    // A step between two steps keeps its speed through its ends; it eases only from or to rest.
    const float w = h01 + (turkey.easeIn ? 0 : h10) + (turkey.easeOut ? 0 : h11);
    // Heading and feet follow the eased share, so they settle at each step's ends.
    const float s = orchard::ease(q);
    turkey.heading = turkey.headingFrom + (turkey.headingTo - turkey.headingFrom) * s;
    turkey.x = turkey.stepFrom[0] + (turkey.stepTo[0] - turkey.stepFrom[0]) * w;
    turkey.z = turkey.stepFrom[1] + (turkey.stepTo[1] - turkey.stepFrom[1]) * w;
    for (OrchardHoof& foot : turkey.feet) {
      if (!foot.moving) continue;
      foot.now = lerp(foot.from, foot.to, s);
      // The lifted foot peaks 8 cm up at mid-step.
      foot.now.y += 0.08f * std::sin(kPi * q);
      // Snaps the foot onto its target and frees it once the step is done.
      if (p >= 1) {
        foot.now = foot.to;
        foot.moving = false;
      }
    }
  }
  if (p >= 1) turkey.stepping = turkey.pecking = false;
}

void OrchardAnimals::startTurkeySlot(OrchardTurkey& turkey, int k, double beats) {
  const double n = slotBeats(beatPeriod);
  // The tiny offset keeps a beat count a rounding error below a whole number on that whole beat.
  const double b = std::floor(beats + 0.000000001);
  turkey.startBeat = b;
  turkey.nextBeat = b + n;
  turkey.stepBeats = static_cast<float>(n);
  // A slot picked up late starts part of the way through.
  turkey.progress = static_cast<float>(std::clamp((beats - b) / n, 0.0, 1.0));
  const auto c = static_cast<std::int64_t>(static_cast<std::int32_t>(b));
  // Adding the turkey's index staggers the flock, so each turkey pecks on a different beat.
  if (fourthSlot(k + c)) {
    turkey.pecking = true;
    turkey.peckedLast = true;
    // A peck takes 0.8 of the slot, so it finishes before the next slot is due.
    turkey.stepBeats = static_cast<float>(0.8 * n);
    return;
  }
  // The step starts from rest after a peck, on the first step, or when the slot began more than
  // half a slot ago.
  turkey.easeIn = turkey.peckedLast || turkey.stepCount == 0 ? true : beats - b > 0.5 * n;
  turkey.peckedLast = false;
  // It also comes to rest if the following slot is a peck.
  turkey.easeOut = fourthSlot(static_cast<std::int64_t>(n) + c + k);
  // Past x = 26 heading +x, or short of 22 heading -x, the turkey turns back.
  const bool back = turkey.x > 26 && std::cos(turkey.heading) > 0;
  const bool forth = turkey.x < 22 && std::cos(turkey.heading) < 0;
  float drift = 0;
  // Beyond |z| = 1.3 each step veers 0.3 rad back toward z = 0, with the sign set by which way
  // along x the turkey faces.
  if (std::fabs(turkey.z) > 1.3f) drift = (turkey.z > 0 ? -0.3f : 0.3f) * std::copysign(1.0f, std::cos(turkey.heading));
  turkey.headingFrom = turkey.heading;
  if (back || forth) {
    // The turn toward the wanted heading taken in -π..π; a near about-face, past π - 0.05, is made
    // to turn the positive way, and every step turns at most 0.6 rad.
    float turn = std::remainder((back ? kPi : 0.0f) - turkey.heading, orchard::kTwoPi);
    if (std::fabs(turn) > 3.0915928f) turn = 3.0915928f;
    turkey.headingTo = turkey.heading + std::clamp(turn, -0.6f, 0.6f);
  } else {
    turkey.headingTo = turkey.heading + drift + (draw() - 0.5f) * 0.2f;
  }
  turkey.stepping = true;
  turkey.stepFrom = {turkey.x, turkey.z};
  // Each step covers 0.24 m, with x held to the 18..30 strip.
  turkey.stepTo = {std::clamp(turkey.x + 0.24f * std::cos(turkey.headingTo), 18.0f, 30.0f),
                   turkey.z + 0.24f * std::sin(turkey.headingTo)};
  // The feet take turns, each landing 10 cm ahead of the new spot and 7 cm to its side.
  OrchardHoof& foot = turkey.feet[static_cast<std::size_t>(turkey.stepCount % 2)];
  const float sigma = turkey.stepCount % 2 == 0 ? -0.07f : 0.07f;
  foot.from = foot.now;
  foot.to = Point{turkey.stepTo[0], 0, turkey.stepTo[1], 0} + 0.1f * facing(turkey.headingTo) +
            sigma * sideOf(turkey.headingTo);
  foot.moving = true;
  ++turkey.stepCount;
  ++turkeySteps;
}

void OrchardAnimals::stepTurkeys(const OrchardAnimalsHeard& heard) {
  for (std::size_t k = 0; k < turkeys.size(); ++k) {
    OrchardTurkey& turkey = turkeys[k];
    if (turkey.stepping || turkey.pecking) {
      moveTurkey(turkey, heard.beats);
    } else if (turkey.nextBeat <= heard.beats + 0.000000001) {
      startTurkeySlot(turkey, static_cast<int>(k), heard.beats);
    }
  }
}

void OrchardAnimals::stepCrows(const OrchardAnimalsHeard& heard, float d) {
  if (heard.section == 2) {
    for (OrchardCrow& crow : crows) {
      // Crows already in the air are left alone; the others take off from where they are, dropping
      // any hop.
      if (crow.flight >= 0) continue;
      crow.flight = 0;
      crow.from = crow.position;
      const float a = draw(), b = draw(), c = draw();
      // Each crow lands somewhere in x 11.5..15.5, z -1.6..1.6.
      crow.to = {11.5f + 4 * b, 0, 1.6f * (2 * a - 1), 0};
      crow.circlePhase = orchard::kTwoPi * c;
      crow.hop = -1;
    }
    ++crowFlights;
  }
  hopOnTheBeat(heard);
  for (OrchardCrow& crow : crows) {
    if (crow.flight >= 0) {
      flyCrow(crow, d);
    } else if (crow.hop >= 0) {
      // A hop takes 0.28 s and arcs 12 cm high.
      crow.hop = std::min(crow.hop + d / 0.28f, 1.0f);
      crow.position = lerp(crow.from, crow.to, crow.hop);
      crow.position.y = 0.12f * std::sin(kPi * crow.hop);
      if (crow.hop >= 1) {
        crow.hop = -1;
        crow.position.y = 0;
      }
    }
  }
}

void OrchardAnimals::hopOnTheBeat(const OrchardAnimalsHeard& heard) {
  if (!std::isfinite(heard.beats)) return;
  const double whole = std::floor(heard.beats);
  // The first finite beat, and any beat that does not pass a new whole number, only records the
  // beat.
  if (!(crowBeat >= 0 && whole > crowBeat)) {
    crowBeat = whole;
    return;
  }
  crowBeat = whole;
  // Silence still records the beat, so hops resume on the next beat and not all at once.
  if (heard.silent) return;
  for (OrchardCrow& crow : crows) {
    if (crow.flight >= 0 || crow.hop >= 0) continue;
    const Point at = crow.position;
    // A crow that has strayed off the patch hops toward (13.5, 0); otherwise it turns up to 0.6
    // rad either way at random.
    if (at.x < 11.5f || at.x > 15.5f || std::fabs(at.z) > 1.8f) {
      crow.heading = std::atan2(-at.z, 13.5f - at.x);
    } else {
      crow.heading += (draw() - 0.5f) * 1.2f;
    }
    crow.from = at;
    crow.to = at + 0.3f * facing(crow.heading);
    crow.to.w = at.w;
    crow.hop = 0;
    ++crowHops;
  }
}

// A flight swings out onto a circle of 6 m round the patch, rising to 5 m, turns once round and lands.
void OrchardAnimals::flyCrow(OrchardCrow& crow, float d) {
  // A flight lasts 7 s, with four wingbeats a second.
  crow.flight += d / 7;
  crow.wingPhase += 8 * kPi * d;
  const float f = std::min(crow.flight, 1.0f);
  const Point line = lerp(crow.from, crow.to, orchard::ease(f));
  const float a = crow.circlePhase + orchard::kTwoPi * f;
  const Point circle{13.5f + 6 * std::cos(a), 0, 6 * std::sin(a), 0};
  // The circle's share of the blend is built from the time since take-off and the time left.
  const float w = orchard::ease(4 * f) * orchard::ease(4 * (1 - f));
  Point next = lerp(line, circle, w);
  // Height follows half a sine, peaking at 5 m halfway through the flight.
  next.y = 5 * std::sin(kPi * f);
  const float dx = next.x - crow.position.x;
  const float dz = next.z - crow.position.z;
  // The heading is kept when the crow hardly moves.
  if (dx * dx + dz * dz > 1e-8f) crow.heading = std::atan2(dz, dx);
  crow.position = next;
  if (crow.flight >= 1) {
    crow.position = crow.to;
    crow.flight = -1;
    crow.wingPhase = 0;
  }
}

void OrchardAnimals::turkeyBlobs(const OrchardTurkey& turkey) {
  using namespace orchard;
  const Point forward = facing(turkey.heading);
  const Point side = sideOf(turkey.heading);
  const Point at{turkey.x, 0, turkey.z, 0};
  const auto point = [&](float f, float y, float s) { return at + f * forward + y * kUp + s * side; };
  // Here bob is how far ahead the head sits, pushing out 5 cm at mid-step.
  const float bob = turkey.stepping ? 0.36f + 0.05f * std::sin(kPi * turkey.progress) : 0.36f;
  // A peck drops the head by up to 0.8 m halfway through the slot.
  const float q = turkey.pecking ? std::sin(kPi * turkey.progress) : 0.0f;
  const Point head = point(bob + 0.1f * q, 0.92f - 0.8f * q, 0);
  addBox(point(0, 0.55f, 0), 0.3f * forward, 0.21f * kUp, 0.17f * side, kTurkeyBody, 10.35f);
  addBox(point(-0.34f, 0.5f, 0), 0.16f * forward - 0.05f * kUp, 0.11f * kUp, 0.15f * side, kTurkeyTail, 20);
  addSegment(point(0.22f, 0.66f, 0), head, 0.027f, 0.045f, kTurkeyBody, 0.3f);
  addBox(head, 0.055f * forward, 0.045f * kUp, 0.04f * side, kTurkeyRed);
  addSegment(head + 0.04f * forward, head + 0.03f * forward - 0.09f * kUp, 0.0108f, 0.018f, kTurkeyRed);
  addSegment(point(0.02f, 0.4f, -0.07f), turkey.feet[0].now + 0.02f * kUp, 0.0132f, 0.022f, kTurkeyLeg);
  addSegment(point(0.02f, 0.4f, 0.07f), turkey.feet[1].now + 0.02f * kUp, 0.0132f, 0.022f, kTurkeyLeg);
}

void OrchardAnimals::crowBlobs(const OrchardCrow& crow) {
  using namespace orchard;
  const bool flying = crow.flight >= 0;
  // A grounded crow is lifted 9 cm, onto its legs.
  const Point c = flying ? crow.position : crow.position + 0.09f * kUp;
  const Point forward = facing(crow.heading);
  const Point side = sideOf(crow.heading);
  const Point head = c + 0.15f * forward + 0.15f * kUp;
  addBox(c + 0.08f * kUp, 0.15f * forward, 0.075f * kUp, 0.07f * side, kCrowBlack, 0.6f);
  addBox(head, 0.06f * forward, 0.05f * kUp, 0.045f * side, kCrowBlack, 0.6f);
  addSegment(head + 0.04f * forward, head + 0.11f * forward - 0.02f * kUp, 0.0084f, 0.014f, kCrowBlack, 0.4f);
  addBox(c - 0.2f * forward + 0.07f * kUp, 0.1f * forward, 0.015f * kUp, 0.045f * side, kCrowBlack, 0.5f);
  if (!flying) return;
  for (float sigma : {-1.0f, 1.0f}) {
    // Each wing points outward, tilted up and down with the wingbeat.
    const Point wing = normalised(sigma * side + 0.6f * std::sin(crow.wingPhase) * kUp);
    addBox(c + 0.09f * kUp + 0.22f * wing, 0.22f * wing, 0.09f * forward, 0.012f * cross(wing, forward), kCrowBlack,
           0.5f);
  }
}

}  // namespace lum
