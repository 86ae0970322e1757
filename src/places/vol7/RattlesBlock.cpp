/*
 * Packs the rattles' state into the fixed float array the shader reads. writeBlock zeroes the
 * block and writes a header: aspect, the stage-per-pixel scale, picture aspects, seed fraction and
 * sleep. It then adds four placement and four motion floats per rattle, the rings, the bead
 * positions, a back-to-front drawing order, the marks, the live bubbles and the stage size, each
 * at a fixed offset. fillRattlesBlock scans the result. If any value is not finite, it writes the
 * whole block again from a rest state, with the inputs made finite.
 */
#include "places/vol7/RattlesBlock.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace lum {
namespace {

constexpr float kFourThirds = 4.0f / 3.0f;
// The block layout: header 0–7, placement from 8, motion from 32, three rings from 56, bead x/y
// pairs from 60, order from 76, marks from 84, stage width and height at 92–93, and four floats
// per bubble from 96.
constexpr std::size_t kPlacement = 8;
constexpr std::size_t kMotion = 32;
constexpr std::size_t kRings = 56;
constexpr std::size_t kBeads = 60;
constexpr std::size_t kOrder = 76;
constexpr std::size_t kMarks = 84;
constexpr std::size_t kStage = 92;
constexpr std::size_t kBubbles = 96;

// Spot x (in stage half widths), y and size; the front centre spot is the featured one.
constexpr RattleSpotPlace kSpots[kRattles] = {
    {-1.0f, -0.68f, 0.2f}, {-0.66f, 0.12f, 0.155f}, {0.04f, 0.1f, 0.155f},
    {0.7f, 0.13f, 0.155f}, {0.0f, -0.74f, 0.235f},  {1.0f, -0.67f, 0.2f},
};

struct Stage {
  float shown;  // the picture's aspect, 1 when not positive
  float widen;  // how much taller than 2 the stage is, so that a 4:3 stage fits
};

// A picture narrower than 4:3 makes the stage taller rather than narrower: aspect 1 gives widen
// 4/3, while 16:9 gives 1.
Stage stageOf(float aspect) {
  const float shown = aspect > 0 ? aspect : 1.0f;
  return {shown, shown < kFourThirds ? kFourThirds / shown : 1.0f};
}

// Supplies the fourth placement float, the pose angle of the four kinds that have one; other kinds
// send 0.
double poseOf(const RattlesState& s, int k) {
  switch (k) {
    case kRing: return s.ringRock;
    case kBarrel: return s.barrelAngle;
    case kRolyPoly: return s.rolyLean;
    case kFlower: return s.flowerShake;
    default: return 0;
  }
}

// Supplies the last two motion floats, whose meaning depends on the kind. The roly-poly's second
// is its level scaled by (0.4 + 0.6·voicing)(0.5 + 0.5·weight).
std::array<double, 2> lastTwoOf(const RattlesState& s, int k) {
  switch (k) {
    case kBall: return {-s.ballRoll, s.ballRoll};
    case kPaddles: return {s.paddlesOpen, 0};
    case kRolyPoly:
      return {s.melodyOffset, s.levels[kRolyPoly] * (0.4 + 0.6 * s.voicedSmooth) * (0.5 + 0.5 * s.weight[kRolyPoly])};
    default: return {s.levels[k], 0};
  }
}

void writeRattles(const RattlesState& s, double halfWidth, RattlesBlock& block) {
  std::array<int, kRattles> order{};
  for (int k = 0; k < kRattles; ++k) {
    const double p = std::clamp(s.moveProgress[k], 0.0, 1.0);
    // The move progress is eased with a smoothstep, so p = 0.25 lands at e ≈ 0.156 of the way
    // between spots.
    const double e = p * p * (3 - 2 * p);
    const RattleSpotPlace from = rattleSpot(s.fromSpot[k], halfWidth);
    const RattleSpotPlace to = rattleSpot(s.spot[k], halfWidth);
    float* place = &block[kPlacement + 4 * k];
    place[0] = float(from.x + (to.x - from.x) * e);
    place[1] = float(from.y + (to.y - from.y) * e);
    place[2] = float(from.size + (to.size - from.size) * e) * (k == kBarrel ? 0.8f : 1.0f);
    place[3] = float(poseOf(s, k));
    // A move in progress adds a hop arc of 1.2·sin(πp), which peaks at p = 0.5.
    const bool moving = s.moveProgress[k] >= 0 && s.moveProgress[k] < 1;
    float* motion = &block[kMotion + 4 * k];
    motion[0] = float(s.hopHeight[k] + (moving ? 1.2 * std::sin(std::numbers::pi * p) : 0.0));
    motion[1] = float(std::clamp(s.tilt[k] - 0.01 * s.hopSpeed[k], -0.22, 0.22));
    const std::array<double, 2> last = lastTwoOf(s, k);
    motion[2] = float(last[0]);
    motion[3] = float(last[1]);
    block[kMarks + k] = float(s.marksShown[k]);
    order[k] = k;
  }
  // The back row first.
  std::stable_sort(order.begin(), order.end(),
                   [&](int a, int b) { return block[kPlacement + 4 * a + 1] > block[kPlacement + 4 * b + 1]; });
  // Higher placement y sorts first, and the stable sort keeps index order among rattles on the
  // same row.
  for (int i = 0; i < kRattles; ++i) block[kOrder + i] = float(order[i]);
}

void writeInsides(const RattlesState& s, RattlesBlock& block) {
  for (int i = 0; i < 3; ++i) block[kRings + i] = float(s.rings[i]);
  for (int m = 0; m < kRattleBeads; ++m) {
    block[kBeads + 2 * m] = float(s.beads[m].x);
    block[kBeads + 2 * m + 1] = float(s.beads[m].y);
  }
  for (int j = 0; j < kRattleBubbles; ++j) {
    const RattleBubble& bubble = s.bubbles[j];
    // An inactive bubble keeps the zeros from fill, which the shader gets as a zero-size bubble.
    if (!bubble.active) continue;
    // A bubble grows to full size over its first 0.6 of age, through a smoothstep.
    const double g = std::clamp(bubble.age / 0.6, 0.0, 1.0);
    float* out = &block[kBubbles + 4 * j];
    // The sideways sway repeats every 4 beats, offset by each bubble's phase.
    out[0] = float(bubble.x + 0.04 * std::sin(std::numbers::pi * s.lastBeats / 2 + bubble.phase));
    out[1] = float(bubble.y);
    out[2] = float(g * g * (3 - 2 * g) * bubble.size);
    out[3] = float(std::fmod((bubble.y + 1.1) * 1.5 + bubble.phase, 2 * std::numbers::pi));
  }
}

void writeBlock(const RattlesState& s, float aspect, float height, float seedFraction, RattlesBlock& block) {
  block.fill(0);
  const Stage stage = stageOf(aspect);
  block[0] = aspect;
  // This is the stage height of 2·widen divided by the pixel height, with the height kept at least
  // 1.
  block[1] = 2 * stage.widen / std::max(height, 1.0f);
  block[kRattlesPictureAspects] = block[kRattlesPictureAspects + 1] = 1;
  block[6] = seedFraction;
  block[7] = float(s.asleep);
  // The half width is 0.64 of the stage width, kept within [0.76, 1.25]. Aspect 16:9 gives about
  // 1.14; aspect 1 (stage width 4/3) gives about 0.85.
  writeRattles(s, std::clamp(0.64 * double(stage.shown * stage.widen), 0.76, 1.25), block);
  writeInsides(s, block);
  block[kStage] = stage.shown * stage.widen;
  block[kStage + 1] = stage.widen;
}

}  // namespace

RattleSpotPlace rattleSpot(std::int32_t spot, double halfWidth) {
  // Out-of-range spots are clamped to the first or last. Only x scales with the half width.
  const RattleSpotPlace& at = kSpots[std::clamp(spot, 0, kRattles - 1)];
  return {float(at.x * halfWidth), at.y, at.size};
}

void fillRattlesBlock(const RattlesState& state, float aspect, float height, float seedFraction, RattlesBlock& block) {
  writeBlock(state, aspect, height, seedFraction, block);
  if (std::all_of(block.begin(), block.end(), [](float v) { return std::isfinite(v); })) return;
  // The rest state is built once, on the first fallback, and reused after that.
  static const RattlesState rest = rattlesRestState();
  writeBlock(rest, std::isfinite(aspect) && aspect > 0 ? aspect : 1.0f, std::isfinite(height) ? height : 1.0f,
             std::isfinite(seedFraction) ? seedFraction : 0.0f, block);
}

RattlesState rattlesRestState() {
  RattlesState rest;
  // Weights match the targets that choreograph eases toward, and shown marks equal the counts, so
  // the rest pose has nothing left to ease.
  rest.spot = rest.fromSpot = {2, 4, 5, 0, 3, 1};
  for (int k = 0; k < kRattles; ++k) {
    rest.weight[k] = rest.spot[k] == kFeaturedSpot ? 1.0 : 0.35;
    rest.marks[k] = rest.marksShown[k] = std::array<double, kRattles>{4, 0, 1, 5, 0, 2}[k];
  }
  // The rings sit inside their slide ranges and exactly 0.42 apart, the least spacing slideRings
  // allows.
  rest.rings = {-0.4386644, -0.0186644, 0.4013356};
  constexpr double kBeadX[kRattleBeads] = {-0.7379246, -0.3660423, 0.0118776, 0.5736730,
                                           -1.2584779, -0.3653486, 0.7693362, 0.1573279};
  // Even beads sit at y = -0.59, the barrel radius, and odd ones 0.5 above; all of them are at
  // rest.
  for (int m = 0; m < kRattleBeads; ++m) rest.beads[m] = {kBeadX[m], m % 2 == 0 ? -0.59 : -0.09, 0, 0};
  return rest;
}

}  // namespace lum
