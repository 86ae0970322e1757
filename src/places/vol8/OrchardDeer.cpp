// The orchard's three deer: the melody's recent range split in thirds, low to high for deer 0, 1 and 2; the deer
// whose third holds the note lifts its head, and when the melody comes back after a pause the deer that stood
// still longest takes a step. Deer 0 is a stag with antlers.
#include <algorithm>
#include <cmath>

#include "places/vol8/OrchardAnimals.h"

namespace lum {
namespace {

using orchard::Point;

constexpr float kPi = 3.14159265f;
// The world's up axis; heights in a deer's frame follow this rather than the deer's heading.
constexpr Point kUp{0, 1, 0, 0};
// Each hoof's rest place as (along the facing, along the side) from the body's centre: entries 0
// and 1 are the forelegs ahead of the centre, 2 and 3 the hind legs behind it. deerBlobs also uses
// the side value as the side offset of each leg's top.
constexpr std::array<std::array<float, 2>, 4> kHoofPlaces = {{{0.38f, -0.11f}, {0.38f, 0.11f}, {-0.44f, -0.11f},
                                                              {-0.44f, 0.11f}}};

// A point of the deer's frame: along its facing F, up Y and along its side S.
struct DeerFrame {
  Point at, forward, side;
  Point operator()(float f, float y, float s) const { return at + f * forward + y * kUp + s * side; }
};

}  // namespace

// Returns the index of the deer whose third of the recent range holds the note, or -1 while no
// voiced, finite note is heard.
int OrchardAnimals::pickDeer(const OrchardAnimalsHeard& heard, float d) {
  // A non-finite note counts as silence, so it adds to the pause that can trigger a step.
  if (!heard.melodyVoiced || !std::isfinite(heard.melodyNote)) {
    unvoicedTime += d;
    return -1;
  }
  const float note = heard.melodyNote;
  // The first voiced note seeds both edges, so the range starts at zero width.
  if (!noteRangeSet) {
    noteLow = noteHigh = note;
    noteRangeSet = true;
  }
  // Each edge creeps toward the middle and jumps out to a note beyond it.
  noteLow = std::min(note, noteLow + 0.4f * d);
  noteHigh = std::max(note, noteHigh - 0.4f * d);
  // Maps the note onto a unit scale around the range's middle, dividing by a span of at least 6 so
  // a narrow range does not spread a few notes over all three deer. Example: low 60, high 72, note
  // 70 gives (70 - 66) / 12 + 0.5 = 0.833, and 3 × 0.833 = 2.5 picks deer 2.
  const float v = (note - (noteLow + noteHigh) / 2) / std::max(6.0f, noteHigh - noteLow) + 0.5f;
  // A note at the top edge of a span of 6 or more gives v = 1, which would index 3, so anything
  // above 0.999 is held to 2; a negative v falls to deer 0.
  const int picked = v > 0.999f ? 2 : static_cast<int>(3 * std::max(v, 0.0f));
  // Only a melody returning after at least 0.4 s without a voiced note counts as a new phrase and
  // earns a step.
  if (unvoicedTime >= static_cast<double>(0.4f)) {
    OrchardDeer* longest = nullptr;
    for (OrchardDeer& one : deer) {
      // Walking deer are passed over, and the strict comparison leaves ties with the earliest deer
      // in the array.
      if (!one.walking && (longest == nullptr || one.idleTime > longest->idleTime)) longest = &one;
    }
    // longest stays null only when all three deer are mid-step; then no step starts.
    if (longest != nullptr) startDeerStep(*longest);
  }
  // Cleared on every voiced frame, so one pause starts at most one step.
  unvoicedTime = 0;
  return picked;
}

// Each frame of d seconds raises the picked deer's alert target, eases every deer's alert toward
// its target, and moves any walking deer through its step.
void OrchardAnimals::stepDeer(const OrchardAnimalsHeard& heard, float d) {
  const int picked = pickDeer(heard, d);
  for (std::size_t i = 0; i < deer.size(); ++i) {
    OrchardDeer& one = deer[i];
    if (static_cast<int>(i) == picked) {
      one.alertTarget = 1;
      // The hold lasts 1.5 s from the last frame that picked this deer, with this frame's d
      // already spent.
      one.alertHold = 1.5 - d;
    } else {
      one.alertHold -= d;
    }
    // A walking deer's target is capped at 0.35, so its head stays half lowered while stepping. A
    // standing deer whose hold has run out goes back to 0 and lowers its head.
    if (one.alertHold <= 0 || one.walking) one.alertTarget = one.walking ? std::min(0.35f, one.alertTarget) : 0.0f;
    // Alert moves at most d / 0.8 per frame, so going from 0 to 1 takes 0.8 s whatever the frame
    // rate.
    const float reach = d / 0.8f;
    one.alert += std::clamp(one.alertTarget - one.alert, -reach, reach);
    if (!one.walking) {
      // Idle time grows only while standing; pickDeer uses it to choose who steps next.
      one.idleTime += d;
      continue;
    }
    // A step lasts 0.7 s. Progress is held at 1 so the end checks below fire exactly once.
    one.stepProgress = std::min(one.stepProgress + d / 0.7f, 1.0f);
    const float t = std::clamp(one.stepProgress, 0.0f, 1.0f);
    // The same eased fraction moves the body and the lifted hooves, so they set down together.
    const float s = orchard::ease(t);
    one.x = one.stepFrom[0] + (one.stepTo[0] - one.stepFrom[0]) * s;
    one.z = one.stepFrom[1] + (one.stepTo[1] - one.stepFrom[1]) * s;
    for (OrchardHoof& hoof : one.hooves) {
      if (!hoof.moving) continue;
      hoof.now = {hoof.from.x + (hoof.to.x - hoof.from.x) * s, hoof.from.y + (hoof.to.y - hoof.from.y) * s,
                  hoof.from.z + (hoof.to.z - hoof.from.z) * s, hoof.from.w + (hoof.to.w - hoof.from.w) * s};
      // The lift uses the uneased t: it is 0 at both ends of the step and peaks at 0.09 halfway,
      // at t = 0.5.
      hoof.now.y += 0.09f * std::sin(kPi * t);
      if (one.stepProgress >= 1) {
        // Snapping to the target leaves no leftover lift or rounding in the landed hoof.
        hoof.now = hoof.to;
        hoof.moving = false;
      }
    }
    if (one.stepProgress >= 1) {
      one.walking = false;
      // Resetting idle time puts a deer that has just walked at the back of the queue in pickDeer.
      one.idleTime = 0;
    }
  }
}

// Chooses a new heading that keeps the deer near its meadow band and within x 30 to 40, sets a
// 0.4-long step, and lifts one diagonal pair of hooves.
void OrchardAnimals::startDeerStep(OrchardDeer& one) {
  const float h = one.heading;
  // Each deer keeps to its band of the meadow: the near band round z = 0, the far one round z = -6.5.
  const float centre = std::fabs(one.z) < 3.25f ? 0.0f : -6.5f;
  // Starts from the current heading, wrapped into (-π, π].
  float theta = std::atan2(std::sin(h), std::cos(h));
  // If the heading carries the deer more than 1.4 from its band's centre in z, the z part of the
  // direction is mirrored so it turns back.
  if ((std::sin(h) > 0 && one.z - centre > 1.4f) || (std::sin(h) < 0 && one.z - centre < -1.4f)) {
    theta = std::atan2(-std::sin(h), std::cos(h));
  }
  // In the same way, the x part is mirrored when the heading leads past x = 40 or below x = 30.
  if ((std::cos(h) > 0 && one.x > 40) || (std::cos(h) < 0 && one.x < 30)) {
    theta = std::atan2(std::sin(theta), -std::cos(theta));
  }
  // A small random turn, 0.15 times draw() less one half, keeps the paths from repeating.
  theta += (draw() - 0.5f) * 0.15f;
  // remainder takes the short way round. The clamp limits each step to a 0.45 rad turn, so a
  // half-turn of π takes about seven steps.
  const float turn = std::clamp(std::remainder(theta - h, orchard::kTwoPi), -0.45f, 0.45f);
  one.heading = h + turn;
  // The heading is an angle in the x–z plane; side is forward turned a quarter-turn.
  const Point forward{std::cos(one.heading), 0, std::sin(one.heading), 0};
  const Point side{-std::sin(one.heading), 0, std::cos(one.heading), 0};
  one.walking = true;
  one.stepProgress = 0;
  one.stepFrom = {one.x, one.z};
  one.stepTo = {one.x + 0.4f * forward.x, one.z + 0.4f * forward.z};
  // Diagonal pairs: hooves 0 and 3 on even steps, 1 and 2 on odd ones.
  const std::size_t first = static_cast<std::size_t>(one.stepCount & 1);
  // first ^ 3 pairs hoof 0 with 3 and hoof 1 with 2.
  for (std::size_t k : {first, first ^ 3u}) {
    OrchardHoof& hoof = one.hooves[k];
    // Steps start only on standing deer, so each hoof leaves from where it last landed.
    hoof.from = hoof.now;
    // The target is the body's end place plus the hoof's rest offset, on the ground at y = 0.
    hoof.to = Point{one.stepTo[0], 0, one.stepTo[1], 0} + kHoofPlaces[k][0] * forward + kHoofPlaces[k][1] * side;
    hoof.moving = true;
  }
  ++one.stepCount;
  ++deerSteps;
}

// Builds the deer from boxes (a centre and three axis vectors) and tapered segments in the deer's
// own frame; the eased alert a raises the head and tail.
void OrchardAnimals::deerBlobs(const OrchardDeer& one, bool stag) {
  using namespace orchard;
  const Point forward{std::cos(one.heading), 0, std::sin(one.heading), 0};
  const Point side{-std::sin(one.heading), 0, std::cos(one.heading), 0};
  const DeerFrame at{{one.x, 0, one.z, 0}, forward, side};
  const float a = ease(one.alert);
  const float g = 1 - a;
  const Point neckBase = at(0.46f, 0.88f, 0);
  const Point neckTop = at(0.62f + 0.08f * g, 1.06f - 0.48f * g, 0);
  // At a = 0 the head sits at (0.86 forward, 0.26 up), grazing low; at a = 1 it rises to (0.76,
  // 1.24).
  const Point headPoint = at(0.76f + 0.10f * g, 1.24f - 0.98f * g, 0);
  // The muzzle's direction runs from (0.25, -0.97), nearly straight down, at a = 0 to (0.75,
  // -0.67) at a = 1.
  const Point look = normalised((0.25f + 0.5f * a) * forward - (0.97f - 0.3f * a) * kUp);
  const Point head = headPoint + 0.06f * look;
  // The head's own up, square to side and look; the muzzle, ears and antlers are placed along it
  // so they turn with the head.
  const Point n = normalised(cross(side, look));

  addBox(at(0.02f, 0.79f, 0), 0.6f * forward, 0.21f * kUp, 0.17f * side, kDeerCoat);
  addBox(at(0.30f, 0.72f, 0), 0.28f * forward, 0.22f * kUp, 0.17f * side, kDeerCoat);
  addBox(at(-0.38f, 0.80f, 0), 0.26f * forward, 0.21f * kUp, 0.16f * side, kDeerCoat);
  addBox(at(-0.02f, 0.63f, 0), 0.32f * forward, 0.06f * kUp, 0.12f * side, kPale);
  addSegment(neckBase, neckTop, 0.081f, 0.135f, kDeerCoat);
  addSegment(neckTop, headPoint, 0.06f, 0.10f, kDeerCoat);
  addSegment(neckBase - 0.08f * kUp, neckTop - 0.03f * kUp, 0.036f, 0.06f, kPale);
  addBox(head, 0.11f * look, 0.085f * n, 0.072f * side, kDeerCoat);
  addBox(head + 0.13f * look - 0.015f * n, 0.11f * look, 0.052f * n, 0.046f * side, kDeerCoat);
  addBox(head + 0.22f * look - 0.02f * n, 0.03f * look, 0.03f * n, 0.03f * side, kHoofDark);
  addBox(head + 0.10f * look - 0.05f * n, 0.07f * look, 0.025f * n, 0.035f * side, kPale);
  const Point earBase = head + 0.05f * n - 0.04f * look;
  for (float sigma : {-1.0f, 1.0f}) {
    // sigma picks the left or right ear, each tilted out to its side and slightly back.
    const Point ear = normalised(0.75f * n + 0.65f * sigma * side - 0.2f * look);
    addBox(earBase + 0.05f * sigma * side + 0.08f * ear, 0.08f * ear, 0.035f * look, 0.012f * cross(look, ear),
           kDeerCoat);
  }
  if (stag) {
    for (float sigma : {-1.0f, 1.0f}) {
      const Point base = head + 0.07f * n - 0.02f * look + 0.04f * sigma * side;
      const Point beam = base + 0.13f * n - 0.07f * look + 0.11f * sigma * side;
      const Point tip = beam + 0.14f * look + 0.05f * n + 0.03f * sigma * side;
      const Point reach = tip - beam;
      addSegment(base, beam, 0.0084f, 0.014f, kAntler);
      addSegment(beam, tip, 0.0072f, 0.012f, kAntler);
      // The tines rise along the head's up from 15% and 60% of the way from beam to tip.
      const Point firstTine = beam + 0.15f * reach;
      addSegment(firstTine, firstTine + 0.11f * n, 0.0054f, 0.009f, kAntler);
      const Point secondTine = beam + 0.6f * reach;
      addSegment(secondTine, secondTine + 0.09f * n, 0.0048f, 0.008f, kAntler);
    }
  }
  // The tail lifts by 0.05 and points less steeply down as alert rises.
  const Point tail = at(-0.64f, 0.88f + 0.05f * a, 0);
  addBox(tail, -0.07f * forward - (0.06f - 0.05f * a) * kUp, 0.035f * kUp, 0.05f * side, kDeerCoat);
  addBox(tail - 0.03f * kUp, -0.06f * forward - (0.05f - 0.04f * a) * kUp, 0.03f * kUp, 0.045f * side, kPale);
  for (std::size_t k = 0; k < 4; ++k) {
    const Point hoof = one.hooves[k].now;
    const float sigma = kHoofPlaces[k][1];
    if (k < 2) {
      const Point top = at(0.34f, 0.76f, sigma);
      // On a foreleg the knee moves forward with the hoof's height, so a lifted hoof bends the leg
      // ahead.
      const Point knee = 0.5f * (hoof + at(0.34f, 0.70f, sigma)) + 0.04f * kUp + (hoof.y + 0.03f) * forward;
      const Point ankle = hoof + 0.1f * kUp + 0.5f * hoof.y * forward;
      addSegment(top, knee, 0.033f, 0.055f, kDeerCoat);
      addSegment(knee, ankle, 0.0156f, 0.026f, kDeerCoat);
      addSegment(ankle, hoof + 0.02f * kUp, 0.0132f, 0.022f, kHoofDark);
    } else {
      const Point top = at(-0.40f, 0.76f, sigma);
      // On a hind leg the hock sits 0.4 above the hoof and 0.1 behind it, giving the backward
      // bend.
      const Point hock = hoof + 0.4f * kUp - 0.1f * forward;
      const Point ankle = hoof + 0.1f * kUp - 0.02f * forward;
      addSegment(top, hock, 0.042f, 0.07f, kDeerCoat);
      addSegment(hock, ankle, 0.0168f, 0.028f, kDeerCoat);
      addSegment(ankle, hoof + 0.02f * kUp, 0.0132f, 0.022f, kHoofDark);
    }
  }
}

}  // namespace lum
