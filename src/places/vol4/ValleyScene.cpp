#include "places/vol4/ValleyScene.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "hearing/Hearing.h"
#include "os/LaunchSeed.h"
#include "os/Log.h"
#include "os/Random.h"
#include "places/vol4/ValleySkyStep.h"

namespace lum {
namespace {

constexpr std::uint32_t kBalloonSeedTag = 0x42414C4C;  // "BALL"
constexpr std::uint32_t kLandSeedTag = 0x53484545;  // "SHEE"
constexpr float kNarrowest = 0.95f;
// The wind blows along (1, 0.35); across the valley's 0.52-radian turn that carries the balloons towards -x.
constexpr float kWindSign = -1;

// The mean of one third of the 192 band levels.
float bandThird(const Hearing& hearing, int third) {
  if (hearing.uniforms == nullptr) return 0;
  float sum = 0;
  for (int band = 64 * third; band < 64 * (third + 1); ++band) sum += hearing.uniforms->bands[band];
  return sum / 64;
}

// A wider picture shows more of each lane, so the sky spreads with the window's shape.
float spreadFor(float aspect) { return std::max(aspect > 0 ? aspect * 1.05f / 2.6f : 1.05f / 2.6f, kNarrowest); }

}  // namespace

ValleyScene::ValleyScene(const ValleySettings& settings) : settings_(settings) {
  valley::buildLand(land_);
  valley::resetFlock(balloons_, kNarrowest, 0, kWindSign, settings_.terrain);
}

void ValleyScene::start(std::uint32_t launch, bool seedsFixed, double cloudPhase) {
  valley::resetFlock(balloons_, balloons_.scale, seedFor(launch, kBalloonSeedTag), kWindSign, settings_.terrain);
  cloudPhase_ = cloudPhase;
  if (!seedsFixed) {
    std::uint32_t seed = seedFor(launch, kLandSeedTag);
    valley::reseedLand(land_, seed);
    airShow_.distance = unit24(xorshift32(seed)) * 20000;
    airShow_.beatsSinceLoop = unit24(xorshift32(seed)) * 48;
    cloudPhase_ = unit24(xorshift32(seed)) * 4000;
  }
  watching_ = std::getenv("LUM_BALLOON_WATCH") != nullptr;
}

void ValleyScene::hear(const Hearing& hearing) {
  const float low = bandThird(hearing, 0), mid = bandThird(hearing, 1), high = bandThird(hearing, 2);
  advanceClouds(hearing.beats, hearing.paused);
  airShow_.step(hearing.beats, hearing.paused, low, hearing.section, hearing.dt);
  placeLookPoints(hearing.beats);
  if (settings_.variant == 1 && !hearing.paused) stepBalloons(hearing);
  land_.step(low, mid, high, hearing.onset, hearing.kick, hearing.section != 0, hearing.dt, hearing.paused);
}

// Wind and clouds move 1.5 units a beat, at most 0.375 a frame, stand still while paused and ignore the beat
// clock's jumps.
void ValleyScene::advanceClouds(double beats, bool paused) {
  if (!hasLastBeats_) {
    lastBeats_ = beats;
    hasLastBeats_ = true;
  }
  const double step = beats - lastBeats_;
  if (!paused && step > 0 && step <= 4) cloudPhase_ += 1.5 * std::min(step, 0.25);
  lastBeats_ = beats;
}

void ValleyScene::placeLookPoints(double beats) {
  land_.lookPointCount = 0;
  if (!planesShown()) return;
  for (int plane = 0; plane < ValleyLand::kLookPoints; ++plane) {
    const PlanePose pose = airShow_.planePose(beats, plane);
    land_.lookPoints[static_cast<std::size_t>(plane)] = {pose.x, pose.z, pose.y + 16};
  }
  land_.lookPointCount = ValleyLand::kLookPoints;
}

void ValleyScene::stepBalloons(const Hearing& hearing) {
  const float spread = spreadFor(hearing.aspect);
  if (!balloonsMade_ || spread > balloons_.scale) {
    // The sky is made again for a wider picture (never for a narrower one), from its own seed.
    valley::resetFlock(balloons_, spread, balloons_.seed, kWindSign, settings_.terrain);
    balloonsMade_ = true;
  }
  const auto flags = static_cast<std::uint16_t>((hearing.onset ? 1u : 0u) | (hearing.kick ? 1u : 0u) << 8);
  balloons_ = valley::stepBalloons(balloons_, hearing.dt, flags);
  if (watching_ && watch_.note(balloons_, hearing.dt, watchLine_)) logErr("%s", watchLine_.c_str());
}

}  // namespace lum
