/*
 * Turns one frame of the follower's events into changes on the hearth, then steps it. Events are
 * handled in a set order: breath, pop, hop, split, knock, then note. The hearth step comes last,
 * so any rises and puffs they add move in that same frame. Breath and pop spots come from
 * pickWoodFireSpot, keyed by the previous spots and a count. The pop spot becomes the jet spot
 * that the spark pass reads, and spark bursts pile up until that pass spends them.
 */
#include "places/vol8/WoodFireReaction.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "places/vol8/WoodFireFollower.h"
#include "places/vol8/WoodFireHearth.h"
#include "places/vol8/WoodFireSpots.h"

namespace lum {
namespace {

constexpr float kTwoPi = 2 * std::numbers::pi_v<float>;

float finiteOr0(float x) { return std::isfinite(x) ? x : 0.0f; }

}  // namespace

void WoodFireReaction::react(const WoodFireFollower& follower, double dt, WoodFireHearth& hearth,
                             const std::array<WoodFireSpot, 10>& spots) {
  // Only the jet timer uses this clamped step; hearth.step filters the raw dt itself.
  const float d = std::isfinite(dt) ? float(std::clamp(dt, 0.0, 0.1)) : 0.0f;
  const float breath = finiteOr0(follower.breath);
  // A flare adds 30 to the owed spark burst on top of the breath.
  breathBurst += breath + (follower.flare ? 30.0f : 0.0f);
  if (breath > 0) breathe(breath, hearth, spots);
  if (follower.pop) popAt(follower, hearth, spots);
  jetTimer = std::max(0.0f, jetTimer - d);
  if (follower.hop) hop(follower.hopStrength, hearth);
  if (follower.split) hearth.split();
  if (follower.knock > 0) knock(follower.knock, hearth);
  if (follower.noteStruck) {
    // Cones take new notes in turn, round-robin over the three.
    hearth.cones[hearth.coneCursor].target = woodFireNoteColour(follower.pitchClass);
    hearth.coneCursor = (hearth.coneCursor + 1) % 3;
    notes += 1;
  }
  hearth.step(dt, follower.lowLevel.value);
}

void WoodFireReaction::breathe(float breath, WoodFireHearth& hearth, const std::array<WoodFireSpot, 10>& spots) {
  const int spot = pickWoodFireSpot(breathSpot, -1, breathCount);
  breathCount += 1;
  breathSpot = spot;
  hearth.addBreath(spots[spot].point, std::clamp(0.25f * breath, 0.0f, 2.0f));
  hearth.kettlePuff(std::clamp(breath / 3, 0.0f, 1.0f));
}

void WoodFireReaction::popAt(const WoodFireFollower& follower, WoodFireHearth& hearth,
                             const std::array<WoodFireSpot, 10>& spots) {
  const int spot = pickWoodFireSpot(popSpot, popSpotBefore, pops);
  popSpotBefore = popSpot;
  popSpot = jetSpot = spot;
  pops += 1;
  const float t = std::isfinite(follower.popStrength) ? std::clamp(follower.popStrength, 0.0f, 1.0f) : 0.0f;
  const bool snare = follower.snarePop;
  // A snare pop owes 5 + 9t sparks, e.g. 9.5 at t = 0.5; any other pop owes 3.
  popBurst += snare ? 5 + 9 * t : 3;
  popSize = snare ? 1.6f + 1.2f * t : 1.0f;
  hearth.addBreath(spots[spot].point, std::clamp(snare ? 0.7f + 0.6f * t : 0.5f, 0.0f, 2.0f));
  if (!snare) return;
  // Only snare pops start a jet, which lasts 0.2 s.
  jetTimer = 0.2f;
  jetStrength = 0.6f + 0.4f * t;
}

void WoodFireReaction::hop(float strength, WoodFireHearth& hearth) {
  WoodFireChestnut& nut = hearth.chestnuts[hearth.order[hearth.hopCursor]];
  // Stepping by 7 through 30 slots visits every slot before repeating, because 7 and 30 share no
  // factor.
  hearth.hopCursor = (hearth.hopCursor + 7) % 30;
  const float s = std::isfinite(strength) ? std::clamp(strength, 0.0f, 1.0f) : 0.0f;
  nut.rise = std::max(nut.rise, 0.3f + 0.55f * s);
  const float a = float(woodFireDraw(hearth.nutSeed, 679045255u)) * kTwoPi;
  hearth.nutSeed += 1;
  nut.tiltRate[0] += (4 + 8 * s) * std::cos(a);
  nut.tiltRate[1] += (4 + 8 * s) * std::sin(a);
  hops += 1;
}

void WoodFireReaction::knock(float knock, WoodFireHearth& hearth) {
  // Callers pass only positive knocks, so t lies in (0, 1]; an infinite knock counts as 0.
  const float t = std::isinf(knock) ? 0.0f : std::min(1.0f, knock);
  hearth.lidRise = std::max(hearth.lidRise, 0.1f + 0.2f * t);
  const float a = float(woodFireDraw(hearth.knocks, std::uint32_t(-1388307226))) * kTwoPi;
  hearth.lidSpin[0] += (1.5f + 2 * t) * std::cos(a);
  hearth.lidSpin[1] += (1.5f + 2 * t) * std::sin(a);
  // The puff starts on a ring of radius 0.046 at the same angle a as the lid's spin, and drifts
  // outward along it.
  hearth.addPuff({{-0.3f + 0.046f * std::cos(a), 0.176f, 0.45f + 0.046f * std::sin(a)}, 0.008f,
                  {0.03f * std::cos(a), 0.05f, 0.03f * std::sin(a)}, 0.35f, 0, 1.2f, 0.025f});
  hearth.knocks += 1;
  hearth.puffCount += 1;
}

}  // namespace lum
