// The cave's horses in the place: dice thrown when the music moves on to a new section start one horse or the
// pair when the wall is free, and each frame their strokes are drawn over the wall in the fire's light.
#include <algorithm>
#include <cmath>

#include "hearing/Hearing.h"
#include "os/Log.h"
#include "places/vol3/cave/CaveDraws.h"
#include "places/vol3/cave/CaveEffect.h"
#include "render/EncodeScope.h"

namespace lum {
namespace {

constexpr std::size_t kStrokes = 96;

}  // namespace

void CaveEffect::hearHorses(const Hearing& hearing, double dt) {
  // Until the wall is ready nothing starts or moves. While paused, the horses freeze in place.
  if (!wallReady_ || hearing.paused) return;
  const double halfWidth = 1.95 * aspect_;
  // The stage is free only when neither horse is active and the pair is idle.
  const bool free = !horses_[0].active && !horses_[1].active && pair_.state == CaveHorsePair::State::idle;
  int choice = -1;
  // A nonzero section marks a new section. The dice are thrown even when the stage is taken, so
  // sectionCounter_ advances with every section.
  if (hearing.section != 0) choice = diceChoice(hearing, halfWidth, free);
  // With an override set, a horse starts on every frame the stage is free. "pair" gives the pair
  // unless the frame is too narrow, in which case one horse goes in a hashed direction. Any other
  // value alternates direction with the counter's parity.
  if (heroSet_ && free) {
    const std::uint32_t n = overrideCounter_++;
    if (heroOverride_ == "pair") {
      choice = CaveHorsePair::tooNarrow(halfWidth) ? (caveHash01(n, kSaltOverrideNarrow) >= 0.5 ? 1 : 0) : 2;
    } else {
      choice = static_cast<int>(n & 1u);
    }
  }
  if (choice >= 0 && free) startHorses(choice, halfWidth);
  HorseFrame frame;
  frame.beats = hearing.beats;
  frame.dt = dt;
  frame.voiced = hearing.melodyVoiced;
  frame.note = hearing.melodyNote;
  frame.halfWidth = halfWidth;
  frame.loudRatio = marks_->loudRatio();
  frame.accentNow = marks_->accentNow();
  // A single horse always uses slot 0. While the pair runs, its step moves both horses.
  if (pair_.state != CaveHorsePair::State::idle) {
    pair_.step(horses_, frame);
  } else {
    horses_[0].step(frame);
  }
}

int CaveEffect::diceChoice(const Hearing& hearing, double halfWidth, bool free) {
  static constexpr int kTable[7] = {0, 0, 0, 1, 1, 1, 2};
  const std::uint32_t c = sectionCounter_++;
  int pick = -1;
  // There is a 35% chance of any pick. After that, 3 of 7 table slots send one horse right, 3 send
  // one left and 1 starts the pair. The min with 6 guards against a hash of exactly 1.
  if (caveHash01(c, kSaltDice) < 0.35) pick = kTable[std::min(static_cast<int>(7 * caveHash01(c, kSaltDicePick)), 6)];
  int choice = pick;
  const bool narrowed = pick == 2 && CaveHorsePair::tooNarrow(halfWidth);
  if (narrowed) choice = caveHash01(c, kSaltDiceNarrow) >= 0.5 ? 1 : 0;
  if (heroLog_) {
    logErr("%s: the music moved on (%d) at %.1f s: the dice say %d%s%s\n", kTag, hearing.section, clock_, pick,
           narrowed ? ", and the frame is too narrow for the pair, so one horse alone" : "",
           choice >= 0 && !free ? ", but the stage is taken" : "");
  }
  return choice;
}

void CaveEffect::startHorses(int choice, double halfWidth) {
  if (choice == 2) {
    pair_.start(horses_, halfWidth);
    return;
  }
  const double dir = choice == 0 ? 1.0 : -1.0;
  // The horse starts 1.736 = 1.12·1.55 beyond the edge it walks in from, the same margin the pair
  // uses. For example, choice 0 starts at −(halfWidth + 1.736) and walks right.
  horses_[0].start(-dir * (halfWidth + 1.736), dir, 1.55, 1);
}

void CaveEffect::drawHorses(EncodeScope& scope) {
  CaveHeroBlock& block = hero_;
  block.light = compose_.light;
  block.colour = compose_.colour;
  // The second glow channel becomes a flag: it is 1 only when the fire light holds a traced
  // picture and the glow is positive.
  block.glow = {compose_.glow[0], fireLit_ && compose_.glow[1] > 0 ? 1.0f : 0.0f, 0, 0};
  for (const CaveHorse& horse : horses_) {
    if (!horse.active) continue;
    // The strokes are capped at kStrokes, which matches the 96 entries in the block's segments and
    // looks arrays.
    const int count = caveHorseStrokes(horse.pose(), strokes_.data(), static_cast<int>(kStrokes));
    if (count <= 0) continue;
    block.picture = {aspect_, static_cast<float>(count), wallSize_[0], wallSize_[1]};
    for (int i = 0; i < count; ++i) {
      block.segments[static_cast<std::size_t>(i)] = strokes_[static_cast<std::size_t>(i)].segment;
      block.looks[static_cast<std::size_t>(i)] = strokes_[static_cast<std::size_t>(i)].look;
    }
    scope.setPipeline(pipelines_.hero);
    scope.setUniforms(&block, sizeof block);
    scope.setTexture(walls_[1]->readView(), 0);
    // Until the fire light is traced, the wall texture fills the fire slot as well.
    scope.setTexture((fireLit_ ? fireLight_ : walls_[1])->readView(), 1);
    // The draw uses six vertices per instance and one instance per stroke.
    scope.drawTrianglesInstanced(6, 0, static_cast<std::uint32_t>(count), 0);
  }
}

}  // namespace lum
