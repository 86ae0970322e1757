/*
 * Runs the snow globe's timeline. step, called once a frame after the street's step, either holds
 * a set presence, loops globe time on the wall clock, or lets run start the globe from the count
 * and advance it with the beats. It then thins the count by the snow left, moves the shake on,
 * writes the look from globeShape into the block and hides the figures from g = 5.
 */
#include "places/vol3/brooklyn/SnowGlobe.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "os/Log.h"
#include "places/vol3/brooklyn/SnowStreet.h"

namespace lum {
namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kEnd = 16;

double smooth(double x) {
  x = std::clamp(x, 0.0, 1.0);
  return x * x * (3 - 2 * x);
}

double snowLeft(double g) {
  if (g <= 5) return 1;
  if (g >= 8) return 0;
  // All the snow is left up to g = 5; it then falls to exp(-7) near g = 8, with none from there; g
  // = 6.5 leaves exp(-3.5), about 0.03.
  return std::exp(-7 * (g - 5) / 3);
}

}  // namespace

GlobeShape globeShape(double g, double shake) {
  if (g <= 0) return {0, 0, 0, 0, 1};
  if (g >= kEnd) return {0, 0, 0, 0, 0};
  GlobeShape shape;
  shape.presence = float(smooth(g / 4) * (1 - smooth((g - 12) / 4)));
  shape.bump = float(0.22 * smooth(g - 4) * (1 - smooth((g - 8) / 1.5)));
  shape.freshSnow = float(smooth(g - 5) * (1 - smooth((g - 8) / 2.5)));
  const bool shaking = shake > 0 && shake < 4.0 / 3.0 && g > 5 && g < 8;
  // Shakes only in the first 4/3 s of shaking, over which sin(4.5π t) makes three full swings.
  shape.shake = shaking ? float(0.26 * std::sin(4.5 * kPi * shake)) : 0.0f;
  shape.snowLeft = float(snowLeft(g));
  return shape;
}

double countsABeat(double rate) {
  if (!(rate > 0) || !std::isfinite(rate)) return 1;
  // A rate of 2 beats a second gives 1.25 / 2 = 0.625, log2 of about -0.68, rounded to -1, so 0.5;
  // a rate of 1 gives 1.
  return std::clamp(std::pow(2.0, std::round(std::log2(1.25 / rate))), 0.25, 4.0);
}

GlobeSwitches GlobeSwitches::fromEnvironment() {
  GlobeSwitches switches;
  if (const char* snow = std::getenv("LUM_BROOKLYN_SNOW")) switches.snow = std::atof(snow);
  if (const char* globe = std::getenv("LUM_BROOKLYN_GLOBE")) {
    // Any value but "loop" holds the globe at its number, so "0.5" holds half presence.
    switches.loop = std::strcmp(globe, "loop") == 0;
    switches.held = !switches.loop;
    switches.heldPresence = std::atof(globe);
  }
  switches.log = std::getenv("LUM_BROOKLYN_LOG") != nullptr;
  return switches;
}

// The natural globe: it waits for the count to reach 0.13, begins on a bar's first beat (at once without a
// beat), and runs with the beats or the seconds. A beat clock that is not finite holds it where it is.
void SnowGlobe::run(const GlobeInput& in, double count) {
  if (!std::isfinite(in.beats)) return;
  const bool newBar = havePrevious_ && std::floor(in.beats / 4) > std::floor(previousBeats_ / 4);
  // Never negative, so a beat clock that steps back does not run the globe backward; on the first
  // frame it is 0 and no bar is counted.
  const double advanced = havePrevious_ ? std::max(0.0, in.beats - previousBeats_) : 0.0;
  previousBeats_ = in.beats;
  havePrevious_ = true;
  const bool wasRunning = running_;
  if (running_) {
    // The faster of the seconds and the beats moves g: at 120 a minute with 0.5 counts a beat, the
    // beats give 1 a second against the seconds' 0.625, so the run lasts 16 s; with no beats
    // advancing, 1.25 a second makes it 12.8 s.
    g_ += std::max(in.dt * secondsSpeed_, advanced * countsABeat_);
    if (g_ >= kEnd) {
      running_ = false;
      g_ = -1;
    }
  } else {
    // Latched, so the run still begins at the next bar even if the count drops back.
    if (count >= 0.13) reached_ = true;
    if (reached_ && (in.rate < 0.2 || newBar)) {
      reached_ = false;
      running_ = true;
      g_ = 0;
      const bool beating = in.rate >= 0.2;
      countsABeat_ = beating ? countsABeat(in.rate) : 1.0;
      secondsSpeed_ = beating ? 0.625 : 1.25;
    }
  }
  if (running_ != wasRunning && switches_.log) {
    logErr("brooklyn %.1f s: the globe %s, beat %.2f at %.0f a minute, %.2f counts a beat, the count %.3f (not "
           "metres)\n",
           in.clock, running_ ? "begins" : "is over", in.beats, in.rate * 60, countsABeat_, count);
  }
}

void SnowGlobe::keptFraction(bool wasRunning, double& count, SnowUniforms& block) {
  const double before = snowLeft(previousG_);
  const double now = snowLeft(g_);
  // The ratios telescope while g rises, so across the clearing the count ends scaled by
  // snowLeft(g); g going from 5 to 6 keeps exp(-7/3), about 0.097, and the step past 8 keeps 0.
  const double kept = g_ > previousG_ && now < before && before > 0 ? std::clamp(now / before, 0.0, 1.0) : 1.0;
  previousG_ = g_;
  // A start depth set by LUM_BROOKLYN_SNOW is laid again when a natural run ends.
  if (!switches_.held && !switches_.loop && wasRunning && !running_ && switches_.snow > 0) initialLaid_ = false;
  block.rows[SnowUniforms::kGlobeSnow][1] = float(kept);
  count *= kept;
}

void SnowGlobe::hide(const GlobeInput& in, SnowStreet& street, SnowUniforms& block) {
  if (g_ < 5) {
    hidden_ = false;
    return;
  }
  if (g_ >= kEnd) return;
  if (!hidden_) {
    hidden_ = true;
    // Happens once a run, since hidden_ resets only when g drops below 5.
    street.sendHome(in.beats);
  }
  for (std::size_t row : {SnowUniforms::kCats, SnowUniforms::kCats + 1, SnowUniforms::kCats + 2,
                          SnowUniforms::kWalkers, SnowUniforms::kWalkers + 1, SnowUniforms::kSleds,
                          SnowUniforms::kSleds + 1, SnowUniforms::kBall}) {
    block.rows[row][3] = 0;
  }
  block.rows[SnowUniforms::kPennants][1] = 0;
}

void SnowGlobe::step(const GlobeInput& in, double& count, SnowStreet& street, SnowUniforms& block) {
  const float laidDepth = float(std::clamp(switches_.snow, 0.0, 3.0));
  auto& snowRow = block.rows[SnowUniforms::kGlobeSnow];
  snowRow = {initialLaid_ ? 0.0f : laidDepth, 1, 0, snowRow[3]};
  auto& globeRow = block.rows[SnowUniforms::kGlobe];
  if (switches_.held) {
    globeRow = {float(std::clamp(switches_.heldPresence, 0.0, 1.0)), 0, 0, 0};
    snowRow[2] = in.signShown ? 1.0f : 0.0f;
    return;
  }
  const bool wasRunning = running_;
  if (switches_.loop) {
    // A 20 s loop: g runs from -3.75 to 21.25, and its drop at the wrap resets the count and lays
    // the start depth again.
    g_ = (std::fmod(in.clock, 20.0) - 3) * 1.25;
    if (previousG_ - 1 > g_) {
      initialLaid_ = false;
      count = 0;
      snowRow[0] = laidDepth;
    }
  } else {
    run(in, count);
  }
  keptFraction(wasRunning, count, block);
  const bool live = in.dt > 0 && std::isfinite(in.dt);
  // Counted only while g is between 5 and 16 and reset outside that range; globeShape uses just
  // its first 4/3 s.
  shakeTime_ = g_ > 5 && g_ < kEnd ? shakeTime_ + (live ? in.dt : 0.0f) : 0.0;
  const GlobeShape shape = globeShape(g_, shakeTime_);
  globeRow = {shape.presence, shape.shake, shape.bump, shape.freshSnow};
  snowRow[2] = in.signShown ? 1.0f : 0.0f;
  // Decays by a factor of e every 6 s but never below the fresh snow, and it raises the rate lane
  // that hearDrive already wrote this frame, so snow keeps falling as the fresh snow fades.
  hold_ = std::max(hold_ * std::exp(-in.dt / 6.0f), shape.freshSnow);
  block.rows[SnowUniforms::kDrive][0] = std::max(block.rows[SnowUniforms::kDrive][0], hold_);
  snowRow[3] = hold_;
  hide(in, street, block);
}

}  // namespace lum
