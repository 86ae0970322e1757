/*
 * Drives everything on the street besides the snow, as state machines stepped on whole beats. step
 * is the single entry point. It clears the imprint slots, works out whether a new beat has begun,
 * and then moves the cats, walkers, poster moment, sleds, pennants, rows, line-up and ball in that
 * order. The figures hang on one another: seated cats bring the walkers in, standing walkers
 * beside seated cats start the sleds, parked sleds leave once the cats stop sitting, and departing
 * cats send the walkers away. Imprints go to the first 24 callers in a frame.
 */
#include "places/vol3/brooklyn/SnowStreet.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "os/Log.h"

namespace lum {
namespace {

constexpr float kPi = 3.14159265358979f;
// Each cat trails the lead by this distance along its direction, so cat k stands at x − lag·dir.
constexpr float kCatLag[3] = {0.0f, 0.5f, 1.05f};
constexpr float kCatRow[3] = {4.2f, 4.55f, 4.9f};
constexpr float kWalkerRow[2] = {4.4f, 4.7f};
constexpr float kSledRow[2] = {2.1f, 2.7f};
constexpr float kRunnerRows[2][2] = {{1.94f, 2.26f}, {2.54f, 2.86f}};
// Paw rows of each cat: front and hind on an even step, then on an odd one.
constexpr float kPawRows[3][4] = {{4.17f, 4.23f, 4.23f, 4.17f}, {4.58f, 4.52f, 4.52f, 4.58f},
                                  {4.87f, 4.93f, 4.93f, 4.87f}};
constexpr float kLineUpX[5] = {-2.22f, -0.38f, 0.0f, 0.38f, 2.22f};
// Five line-up places from left to right; only the middle one stays low.
constexpr bool kLineUpRaised[5] = {true, true, false, true, true};

// How far from the middle a sled stops: where it looks as far out as the stoop's corner would at its lane.
float stoppingPlace(float row) {
  constexpr float camera[3] = {0.0f, 1.6f, -1.6f};
  constexpr float forward[3] = {0.0f, -0.250382841f, 0.96814692f};
  auto depth = [&](float x, float y, float z) {
    return (x - camera[0]) * forward[0] + (y - camera[1]) * forward[1] + (z - camera[2]) * forward[2];
  };
  return 2.35f * depth(0.0f, 0.5f, row) / depth(2.35f, 0.4f, 4.4f);
}

// Parity of the whole beat, taken on the magnitude, so −1.5 counts as odd just as 1.5 does.
bool even(double beat) { return std::fmod(std::fabs(beat), 2.0) < 1.0; }

float fractionOf(double value) { return static_cast<float>(value - std::floor(value)); }

// A push each beat that slows within it, the push `power` sharp.
float pushed(double beats, float power) {
  const float f = fractionOf(beats);
  // The value is an integer on each beat and rises sharply toward the next one. For example, 2.5
  // beats at power 3 gives 2 + 1 − 0.5³ = 2.875.
  return static_cast<float>(std::floor(beats)) + 1.0f - std::pow(1.0f - f, power);
}

double readNumber(const char* name, double unset) {
  const char* text = std::getenv(name);
  // atof gives 0 for text that isn't a number, and for the poster 0 means never.
  return text ? std::atof(text) : unset;
}

}  // namespace

StreetSwitches StreetSwitches::fromEnvironment() {
  StreetSwitches switches;
  switches.log = std::getenv("LUM_BROOKLYN_LOG") != nullptr;
  switches.poster = readNumber("LUM_BROOKLYN_POSTER", -1);
  switches.sleds = std::getenv("LUM_BROOKLYN_SLEDS") != nullptr;
  return switches;
}

void sortFiguresByX(std::span<StreetFigure> figures) {
  std::stable_sort(figures.begin(), figures.end(),
                   [](const StreetFigure& a, const StreetFigure& b) { return a.x < b.x; });
}

SnowStreet::SnowStreet(float catDirection, int catOffset, StreetSwitches switches)
    : switches_(switches), catOffset_(catOffset) {
  cats_.direction = catDirection;
}

void SnowStreet::imprint(SnowUniforms& block, float x, float row, float radius, float strength) {
  // Once 24 imprints are used in a frame, any further ones are dropped.
  if (imprints_ >= int(SnowUniforms::kImprintCount)) return;
  block.rows[SnowUniforms::kImprints + imprints_++] = {x, row, radius, strength};
}

void SnowStreet::setOut(const StreetInput& in, bool& lull) {
  const float old = cats_.direction;
  cats_.state = 1;
  lull = false;
  cats_.direction = -old;
  // Direction 1 becomes −1, starting at x = 7.5 and walking toward the middle, so each crossing
  // reverses the last one.
  cats_.x = cats_.beatStartX = cats_.walkOrigin = 7.5f * old;
  cats_.startBeat = beatNow_;
  cats_.beatFraction = 1;
  if (switches_.log) logErr("brooklyn %.1f s: the cats, the count %.3f (not metres)\n", in.clock, in.count);
}

void SnowStreet::moveCats(const StreetInput& in, SnowUniforms& block) {
  // Two gaits, chosen each frame by the snow count. From 0.05 up the cats hop 0.55 per beat,
  // measured from x at the beat's start, with a lift of 0.28·sin(πf). Below that they walk 0.22
  // per beat.
  const double t = std::max(0.0, in.beats - cats_.startBeat);
  const float dir = cats_.direction;
  if (in.count >= 0.05) {
    if (newBeat_) cats_.beatStartX = cats_.x;
    const float f = fractionOf(t);
    cats_.beatFraction = f;
    cats_.x = cats_.beatStartX + f * 0.55f * dir;
    // Keeps walkOrigin consistent with x, so a switch to the walking gait carries on from where
    // the cats are now.
    cats_.walkOrigin = cats_.x - 0.22f * dir * static_cast<float>(t);
    cats_.hop = 0.28f * std::sin(kPi * f);
    cats_.mode = 1;
  } else {
    cats_.beatFraction = 1;
    cats_.walkPhase = kPi * static_cast<float>(std::fmod(t, 128.0));
    cats_.x = cats_.beatStartX = cats_.walkOrigin + 0.22f * dir * static_cast<float>(t);
    cats_.hop = 0;
    cats_.mode = 0;
  }
  if (newBeat_) {
    const int odd = even(std::floor(t)) ? 0 : 2;
    for (int k = 0; k < 3; ++k) {
      const float at = cats_.x - kCatLag[k] * dir;
      imprint(block, at + 0.12f * dir, kPawRows[k][odd], 0.032f, 0.7f);
      imprint(block, at - 0.13f * dir, kPawRows[k][odd + 1], 0.032f, 0.7f);
    }
  }
  // The cats sit once the lead is 0.5 past the middle. While hopping they wait for a new beat, so
  // that sitting starts on a beat boundary. Leaving ends when the last cat, 1.05 behind, is beyond
  // 7.5.
  if (cats_.state == 1 && dir * cats_.x >= 0.5f && (in.count < 0.05 || newBeat_)) {
    cats_.state = 2;
    cats_.seatBeat = beatNow_ + 1;
    cats_.hop = 0;
  } else if (cats_.state == 3 && dir * (cats_.x - 1.05f * dir) > 7.5f) {
    cats_.state = 0;
    cats_.lastGone = beatNow_;
  }
}

void SnowStreet::seatedCats(const StreetInput& in, SnowUniforms& block) {
  cats_.mode = 2;
  // seatBeat is one beat after sitting, so u stays 0 until that beat.
  const double u = std::max(0.0, in.beats - cats_.seatBeat);
  seated_ = static_cast<float>(u);
  const float dir = cats_.direction;
  if (newBeat_) {
    const float s = even(beatNow_) ? -0.05f : 0.05f;
    imprint(block, cats_.x + s, 4.2f, 0.032f, 0.7f);
    imprint(block, cats_.x - 0.5f * dir - s, 4.55f, 0.032f, 0.7f);
    imprint(block, cats_.x - 1.05f * dir + s, 4.9f, 0.032f, 0.7f);
  }
  // After 8 seated beats the walkers enter from both edges facing inward; the test on walker 0
  // keeps this from repeating.
  if (u >= 8 && walkers_[0].state == 0) {
    walkers_[0] = {1, -7.5f, 1.0f, -7.5f, beatNow_};
    walkers_[1] = {1, 7.5f, -1.0f, 7.5f, beatNow_};
  }
  // The cats leave after 96 beats, or after 16 once the sound has been low for 2 s. Any walker
  // still out turns around with them.
  if (newBeat_ && (u >= 96 || (u >= 16 && in.lowTime >= 2.0f))) {
    cats_.state = 3;
    cats_.walkOrigin = cats_.beatStartX = cats_.x;
    cats_.startBeat = beatNow_;
    for (StreetWalker& walker : walkers_) {
      if (walker.state == 0) continue;
      walker.state = 3;
      walker.direction = -walker.direction;
      walker.startX = walker.x;
      walker.startBeat = beatNow_;
    }
  }
}

void SnowStreet::moveWalkers(const StreetInput& in, SnowUniforms& block) {
  for (int w = 0; w < 2; ++w) {
    StreetWalker& walker = walkers_[w];
    if (walker.state != 1 && walker.state != 3) continue;
    const float dir = walker.direction;
    // Walkers move 0.6 per beat, so one starting at −7.5 reaches its stop at −1.6 after about 9.8
    // beats.
    walker.x = walker.startX + 0.6f * dir * static_cast<float>(std::max(0.0, in.beats - walker.startBeat));
    if (newBeat_) {
      imprint(block, walker.x + 0.16f * dir, kWalkerRow[w] + (even(beatNow_) ? -0.04f : 0.04f), 0.032f, 0.7f);
    }
    // A walker stops at 1.6 from the middle on its own side and is held exactly there.
    if (walker.state == 1 && -dir * walker.x <= 1.6f) {
      walker.x = -1.6f * dir;
      walker.state = 2;
    } else if (walker.state == 3 && dir * walker.x > 7.5f) {
      walker.state = 0;
    }
  }
}

// The moment a poster is made of: everyone out at once, the cats seated twenty beats.
void SnowStreet::compose(const StreetInput& in) {
  // The moment happens once, only for a positive poster time, once the clock reaches it, and only
  // on a new beat.
  if (!(switches_.poster > 0) || switches_.poster > in.clock || cats_.composed || !newBeat_) return;
  cats_.composed = true;
  cats_.state = 2;
  cats_.x = 0.5f;
  cats_.direction = 1;
  // The seat beat is placed 20 beats back, so the next frame's seatedCats also counts 20.
  cats_.seatBeat = beatNow_ - 20;
  walkers_[0] = {2, -1.6f, 1.0f, -1.6f, beatNow_};
  walkers_[1] = {2, 1.6f, -1.0f, 1.6f, beatNow_};
  for (int s = 0; s < 2; ++s) {
    const float dir = s == 0 ? 1.0f : -1.0f;
    const float at = stoppingPlace(kSledRow[s]) * dir;
    // The sleds are set straight to parked (state 3) at full fade, at their stopping places.
    sleds_[s] = {3, at, dir, at, 1.0f, beatNow_};
  }
  pennants_.flying = true;
  pennants_.direction = 1;
  pennants_.x = pennants_.startX = -1.5f;
  pennants_.startBeat = beatNow_;
  ball_.flying = true;
  ball_.direction = -1;
  ball_.x = ball_.startX = 1;
  ball_.height = 0.8f;
  ball_.startBeat = beatNow_;
  seated_ = 20;
}

void SnowStreet::startSleds(const StreetInput& in) {
  // Both sleds start together, only on a new beat, and only when both are idle.
  if (!newBeat_ || sleds_[0].state != 0 || sleds_[1].state != 0) return;
  const bool byTheCats = cats_.state == 2 && walkers_[0].state == 2 && walkers_[1].state == 2 &&
                         in.count >= 0.03 && seated_ < 80;
  // Besides starting next to the seated cats, the sleds switch can start them during the first 40
  // beats.
  if (!byTheCats && !(switches_.sleds && beatNow_ < 40)) return;
  sleds_[0] = {1, -5.5f, 1.0f, -5.5f, 0.0f, beatNow_};
  sleds_[1] = {1, 5.5f, -1.0f, 5.5f, 0.0f, beatNow_};
}

void SnowStreet::moveSleds(const StreetInput& in, SnowUniforms& block) {
  for (int i = 0; i < 2; ++i) {
    StreetSled& sled = sleds_[i];
    const double s = std::max(0.0, in.beats - sled.startBeat);
    const float clamped = static_cast<float>(std::clamp(s, 0.0, 1.0));
    const float dir = sled.direction;
    switch (sled.state) {
      case 1:
      case 5:
        // 0.8 per beat in pushes. Sled 0 starts at −5.5 and stops at about +1.48, crossing the
        // middle after roughly 8.7 beats.
        sled.x = sled.startX + 0.8f * dir * pushed(s, 3.0f);
        // Both runner imprints need free slots, so either both are laid or neither is.
        if (imprints_ < int(SnowUniforms::kImprintCount) - 1) {
          imprint(block, sled.x + 0.2f * dir, kRunnerRows[i][0], 0.025f, 0.5f);
          imprint(block, sled.x + 0.2f * dir, kRunnerRows[i][1], 0.025f, 0.5f);
        }
        if (sled.state == 1 && dir * sled.x >= stoppingPlace(kSledRow[i])) {
          sled.x = stoppingPlace(kSledRow[i]) * dir;
          sled.state = 2;
          // The fade starts a beat later and then rises over one beat.
          sled.startBeat = beatNow_ + 1;
        } else if (sled.state == 5 && dir * sled.x > 7.0f) {
          sled.state = 0;
        }
        break;
      case 2:
        sled.fade = clamped;
        if (sled.fade >= 1.0f) sled.state = 3;
        break;
      case 3:
        // A parked sled stays put until the cats are no longer seated.
        if (cats_.state != 2) {
          sled.state = 4;
          sled.startBeat = beatNow_;
        }
        break;
      case 4:
        sled.fade = 1.0f - clamped;
        if (sled.fade <= 0.0f) {
          // After fading out, the sled slides on in the same direction until it passes 7.
          sled.state = 5;
          sled.startX = sled.x;
          sled.startBeat = beatNow_;
        }
        break;
      default: break;
    }
  }
}

void SnowStreet::movePennants(const StreetInput& in) {
  // Counts new beats in a row with smoothed loudness above 0.7; a quieter beat resets the count.
  if (newBeat_ && live_) pennants_.loudBeats = in.smoothLoud > 0.7f ? pennants_.loudBeats + 1 : 0;
  // The pennants need 8 loud beats and at least 32 beats since they last left.
  if (!pennants_.flying && newBeat_ && pennants_.loudBeats >= 8 && beatNow_ - pennants_.lastGone >= 32) {
    const float old = pennants_.direction;
    pennants_.flying = true;
    pennants_.direction = -old;
    pennants_.x = pennants_.startX = 7.5f * old;
    pennants_.startBeat = beatNow_;
    if (switches_.log) logErr("brooklyn %.1f s: the pennants\n", in.clock);
  }
  if (!pennants_.flying || !live_) return;
  const float dir = pennants_.direction;
  pennants_.x = pennants_.startX + 0.5f * dir * pushed(std::max(0.0, in.beats - pennants_.startBeat), 2.0f);
  // They are gone when the trailing end, 4.75 behind x, is past 7.5.
  if (dir * (pennants_.x - 4.75f * dir) > 7.5f) {
    pennants_.flying = false;
    pennants_.lastGone = beatNow_;
  }
}

void SnowStreet::lineUp(const StreetInput& in) {
  // The line-up rows are cleared whenever the cats aren't seated, ready for the next seating.
  if (cats_.state != 2) {
    cats_.lineUpDone = false;
    for (auto& place : lineUp_) place[3] = 0;
    return;
  }
  // Runs once per seating, during the beat when seated_ is in [47, 48).
  if (cats_.lineUpDone || seated_ < 47 || seated_ >= 48) return;
  std::array<StreetFigure, 5> present{};
  int n = 0;
  for (int k = 0; k < 3; ++k) present[n++] = {k, cats_.x - kCatLag[k] * cats_.direction};
  for (int w = 0; w < 2; ++w) {
    if (walkers_[w].state == 2) present[n++] = {3 + w, walkers_[w].x};
  }
  sortFiguresByX(std::span(present.data(), n));
  const float count = static_cast<float>(in.count);
  for (int k = 0; k < n; ++k) {
    // This centres n figures among the five places: n = 3 takes places 1 to 3, while n = 4 takes 0
    // to 3 because (5−4)/2 is 0 in integer division.
    const int slot = (5 - n) / 2 + k;
    // Raised places stand at 1.1 + 0.8·count; the low one stands at the figures' ground height.
    const float y = kLineUpRaised[slot] ? 1.1f + 0.8f * count : 0.15f + 0.6f * count;
    lineUp_[present[k].figure] = {kLineUpX[slot], y, 5.65f, 1.0f};
  }
  cats_.lineUpDone = true;
}

void SnowStreet::moveBall(const StreetInput& in, SnowUniforms& block) {
  // The kick is held with a 0.3 s decay, and any stronger kick replaces it.
  ball_.kickHold = std::max(ball_.kickHold * std::exp(-in.dt / 0.3f), in.kick);
  // A throw needs a held kick above 0.9 and at least 16 beats since the ball last left.
  if (!ball_.flying && newBeat_ && live_ && ball_.kickHold > 0.9f && beatNow_ - ball_.lastGone >= 16) {
    const float old = ball_.direction;
    ball_.flying = true;
    ball_.direction = -old;
    ball_.x = ball_.startX = 8.0f * old;
    ball_.height = 1.2f;
    ball_.startBeat = beatNow_;
    if (switches_.log) logErr("brooklyn %.1f s: a Spaldeen, kick %.2f\n", in.clock, ball_.kickHold);
  }
  if (!ball_.flying || !live_) return;
  const double t = std::max(0.0, in.beats - ball_.startBeat);
  const float f = fractionOf(t);
  const float count = static_cast<float>(in.count);
  if (newBeat_ && t >= 1) {
    ball_.startX = ball_.x;
    imprint(block, ball_.x, 3.85f, 0.045f, 0.6f);
    // Sets the height of each bounce. For example, a held kick of 1 and a count of 0.05 give (0.35
    // + 0.425) × 0.7 ≈ 0.54.
    ball_.height = (0.35f + 0.85f * std::clamp(ball_.kickHold / 2.0f, 0.0f, 1.0f)) *
                   std::clamp(1.0f - 6.0f * count, 0.35f, 1.0f);
  }
  ball_.x = ball_.startX + f * 1.2f * ball_.direction;
  // A parabola 4h·f(1−f) that peaks at h halfway through the beat, set on the snow's surface plus
  // the ball's radius.
  const float y = 0.15f + 0.8f * count + 0.032f + (1.0f - f) * 4.0f * ball_.height * f;
  block.rows[SnowUniforms::kBall] = {ball_.x, y, 3.85f, 0.032f};
  if (ball_.direction * ball_.x > 8.0f) {
    ball_.flying = false;
    ball_.lastGone = beatNow_;
    // drawFigures treats a zero radius as no ball.
    block.rows[SnowUniforms::kBall][3] = 0;
  }
}

void SnowStreet::writeRows(const StreetInput& in, SnowUniforms& block) const {
  const float count = static_cast<float>(in.count);
  for (int k = 0; k < 3; ++k) {
    // Figure heights follow the snow surface at 0.15 + 0.6·count. The fourth component is 0 for
    // idle figures, which tells the draws to skip them.
    block.rows[SnowUniforms::kCats + k] = {cats_.x - kCatLag[k] * cats_.direction, 0.15f + 0.6f * count + cats_.hop,
                                           kCatRow[k], cats_.state != 0 ? cats_.direction : 0.0f};
    block.rows[SnowUniforms::kCatMotion + k] = {float(cats_.mode), cats_.walkPhase, cats_.beatFraction, 0};
  }
  for (int w = 0; w < 2; ++w) {
    const StreetWalker& walker = walkers_[w];
    block.rows[SnowUniforms::kWalkers + w] = {walker.x, 0.15f + 0.6f * count, kWalkerRow[w],
                                              walker.state != 0 ? walker.direction : 0.0f};
    const double walked = std::fmod(std::max(0.0, in.beats - walker.startBeat), 128.0);
    block.rows[SnowUniforms::kWalkerMotion + w] = {walker.state == 2 ? 2.0f : 0.0f, kPi * float(walked), 1, 1};
  }
  block.rows[SnowUniforms::kSeated] = {seated_, float(std::fmod(in.beats, 1024.0)), 48, 72};
  for (int s = 0; s < 2; ++s) {
    const StreetSled& sled = sleds_[s];
    block.rows[SnowUniforms::kSleds + s] = {sled.x, 0.08f + 0.6f * count, kSledRow[s],
                                            sled.state != 0 ? sled.direction : 0.0f};
    block.rows[SnowUniforms::kSledLook + s] = {sled.state == 3 ? 1.0f : 0.0f, sled.fade, 0, 0};
  }
  block.rows[SnowUniforms::kPennants] = {pennants_.x, pennants_.flying ? pennants_.direction : 0.0f,
                                         std::clamp(in.smoothTreble, 0.0f, 1.0f), 0};
}

void SnowStreet::step(const StreetInput& in, bool& lull, SnowUniforms& block) {
  // Clears the strength of all 24 imprint rows, so last frame's marks don't press again.
  for (std::size_t i = 0; i < SnowUniforms::kImprintCount; ++i) block.rows[SnowUniforms::kImprints + i][3] = 0;
  imprints_ = 0;
  // A beat clock that is not finite stands where it was: no beat is new.
  beatLast_ = beatNow_;
  if (std::isfinite(in.beats)) beatNow_ = std::floor(in.beats);
  // A beat clock that holds still or runs backward brings no new beat, and so starts nothing.
  newBeat_ = beatNow_ > beatLast_;
  // With dt at or below 0 nothing moves, but the rows are still written.
  live_ = in.dt > 0;
  seated_ = 0;
  // On the first frame this makes the cats' first crossing come 48 − catOffset beats in.
  if (cats_.lastGone < 0) cats_.lastGone = beatNow_ - catOffset_;
  // Places the ball's last exit 16 beats back, so the first kick can throw it at once.
  if (ball_.lastGone < -1e8) ball_.lastGone = beatNow_ - 16;
  if (cats_.state == 0 && newBeat_ && live_ &&
      ((lull && in.smoothLoud > 0.5f) || beatNow_ - cats_.lastGone >= 48)) {
    setOut(in, lull);
  }
  if (live_ && (cats_.state == 1 || cats_.state == 3)) moveCats(in, block);
  if (live_ && cats_.state == 2) seatedCats(in, block);
  else if (cats_.state == 2) seated_ = static_cast<float>(std::max(0.0, in.beats - cats_.seatBeat));
  if (live_) moveWalkers(in, block);
  compose(in);
  startSleds(in);
  if (live_) moveSleds(in, block);
  movePennants(in);
  writeRows(in, block);
  lineUp(in);
  for (int k = 0; k < 5; ++k) block.rows[SnowUniforms::kLineUp + k] = lineUp_[k];
  moveBall(in, block);
}

void SnowStreet::sendHome(double beats) {
  cats_.state = 0;
  // Restarts the 48-beat wait from now. The walkers and sleds stop at once, with no fade.
  if (std::isfinite(beats)) cats_.lastGone = std::floor(beats);
  for (StreetWalker& walker : walkers_) walker.state = 0;
  for (StreetSled& sled : sleds_) sled.state = 0;
  ball_.flying = false;
  pennants_.flying = false;
}

}  // namespace lum
