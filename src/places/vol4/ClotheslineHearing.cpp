/*
 * Turns each frame's hearing (time step, beats, wave, bands, kick, hat, onset, section) into the
 * Clothesline's model state and the breeze handed to the cloth. hearClotheslineWeather runs in a
 * fixed order: levels, pump, curtain and vane, then the hat and the beat crossing, which the
 * swallows and flier read, then loudness, gust and wind, which fill the breeze. Random choices
 * come from clotheslineDraw over counters kept in the model (kicks, fliers, onsets), some mixed
 * with lineSeed. A paused frame touches only clothDt.
 */
#include "places/vol4/ClotheslineHearing.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "hearing/Heard.h"
#include "hearing/Hearing.h"
#include "os/Random.h"

namespace lum {

namespace {

constexpr double kPi = std::numbers::pi;
// Multiplies lineSeed to move each seed's draws onto their own stretch of counters.
constexpr std::uint64_t kSeedStride = 0xA0761D6478BD642Full;
// The wind's base direction across the lines, world x and z.
constexpr double kWindX = 0.2873479;
// Together with kWindX, a unit vector.
constexpr double kWindZ = 0.9578263;
constexpr double kFlierGapBeats = 80.0;

double clamp01(double value) { return std::clamp(value, 0.0, 1.0); }

// The frame's time step, with a step that is not a positive number taken as none.
double usableDt(const Hearing& hearing) {
  return std::isfinite(hearing.dt) && hearing.dt > 0.0 ? hearing.dt : 0.0;
}

// A zero or negative aspect counts as square.
float usableAspect(float aspect) { return aspect > 0.0f ? aspect : 1.0f; }

// How loud the wind blows: 0.8 m/s in silence, 4.3 in loud music.
double breezeStrength(const ClotheslineModel& model) { return 3.5 * clamp01(model.loudness) + 0.8; }

void stepPump(ClotheslineModel& model, double beats, double dt) {
  // Pumps only for beats between 1 and 2 in each two-beat cycle, peaking at 1.5; a held level of
  // 0.4 or more gives full strength.
  const double target = clamp01(2.5 * model.heldLevel) * std::max(-std::sin(kPi * beats), 0.0);
  // Rises with a 0.06 s time constant, falls with 0.3 s.
  const double settle = model.pump < target ? 0.06 : 0.3;
  model.pump = target + (model.pump - target) * std::exp(-dt / settle);
}

void stepCurtain(ClotheslineModel& model, bool kick, double dt) {
  const double strength = breezeStrength(model);
  // Strength 0.8 gives (0.64 - 0.64) / 17.85 = 0, a target of 0.12; strength 4.3 gives 17.85 /
  // 17.85 = 1, a target of 0.85.
  const double target = 0.12 + 0.73 * clamp01((strength * strength - 0.64) / 17.85);
  if (kick) model.curtainSpeed += 0.6;
  springTowards(model.curtainBillow, model.curtainSpeed, target, 4.84, 1.54, dt);
}

double bandCentroid(const float* bands, std::size_t count) {
  // Weighted mean band index scaled to [0, 1]; no bands, fewer than 2, or near silence give 0.5.
  if (bands == nullptr || count < 2) return 0.5;
  double sum = 0.0;
  double moment = 0.0;
  for (std::size_t i = 0; i < count; ++i) {
    // Negative levels count as 0; e.g. levels {0, 0, 1} give 2 / (1 * 2) = 1.
    const double level = std::max(static_cast<double>(bands[i]), 0.0);
    sum += level;
    moment += level * static_cast<double>(i);
  }
  if (!(sum > 1e-6)) return 0.5;
  return moment / (sum * static_cast<double>(count - 1));
}

void stepVane(ClotheslineModel& model, const Hearing& hearing, double dt) {
  const double target = bandCentroid(hearing.bands, hearing.bandCount);
  // Eases with a 0.4 s time constant; with dt 0 it stays put.
  model.centroid = target + (model.centroid - target) * std::exp(-dt / 0.4);
  if (dt > 0.0) springTowards(model.vaneAngle, model.vaneSpeed, (2.0 * model.centroid - 1.0) * 1.2, 2.56, 1.44, dt);
}

// Every eighth hat sends the next swallow, in turn.
void hearHat(ClotheslineModel& model, const Hearing& hearing) {
  // swallowSent lasts one frame: -1 unless this frame's hat sends a swallow.
  model.swallowSent = -1;
  if (hearing.heard == nullptr || !hearing.heard->hat) return;
  const std::uint64_t k = model.hatCount++;
  // Hats 0, 8, 16 and 24 send swallows 0, 1, 2 and 0.
  if (k % 8 == 0) model.swallowSent = static_cast<std::int32_t>((k / 8) % 3);
}

void startFlier(ClotheslineModel& model, std::uint32_t kind, const Hearing& hearing) {
  const float aspect = usableAspect(hearing.aspect);
  const double halfWidth = std::max(0.0, aspect * std::tan(clotheslineFieldOfView(aspect) / 2.0));
  const bool witch = kind == kWitchFlier;
  const std::uint64_t j = model.fliersStarted++;
  // Each flier uses counters 11 and 12 past 2 j, so no two fliers share a draw.
  const std::uint64_t base = 2 * j + model.lineSeed * kSeedStride;
  const double heightDraw = clotheslineDraw(base + 11);
  const double sideDraw = clotheslineDraw(base + 12);
  model.flierDepth = witch ? 90.0f : 40.0f;
  // Witch: 90 deep and 27 to 33 high; hawk: 40 deep and 10.8 to 13.2 high. Each half-span exceeds
  // the view's half-width at that depth.
  model.flierHeight = static_cast<float>((0.9 + 0.2 * heightDraw) * (witch ? 30.0 : 12.0));
  model.flierSide = sideDraw < 0.5 ? -1.0f : 1.0f;
  model.flierSpan = static_cast<float>(witch ? 6.0 + 90.0 * halfWidth : 6.0 + 50.0 * halfWidth + 10.0);
  model.flierProgress = 0.0f;
  model.flierKind = kind;
  // Start beats gate the next section flier; lastFlierKind prevents a witch right after a witch.
  model.flierStartBeats = hearing.beats;
  model.lastFlierKind = kind;
  if (kind == kHawkFlier) {
    startHawk(model.hawkPath, model.hawk, model.flierDepth, model.flierHeight, model.flierSide, model.flierSpan);
  }
}

void advanceFlier(ClotheslineModel& model, double dt) {
  if (model.flierKind == kNoFlier || dt <= 0.0) return;
  // Hawk progress copies stepHawk's 3 m/s with the same 0.1 s cap, so it tracks the hawk's
  // distance.
  const double pace = model.flierKind == kWitchFlier ? dt * 16.0 : std::min(dt, 0.1) * 3.0;
  model.flierProgress += static_cast<float>(pace);
  // 2 * span is the hawk's path length; when it is reached the flier ends and its fields reset.
  if (model.flierProgress < 2.0f * model.flierSpan) return;
  model.flierKind = kNoFlier;
  model.flierDepth = model.flierHeight = model.flierSpan = model.flierProgress = 0.0f;
  model.flierSide = 1.0f;
}

// The swallows fly in steps of at most 25 ms over at most 0.1 s; only the first hears the beat and the hat.
void flySwallows(ClotheslineModel& model, const Hearing& hearing, double dt) {
  const float t = static_cast<float>(dt);
  if (!(t > 0.0f)) return;
  // Time past 0.1 s is dropped; the rest is split into equal steps of at most 25 ms, e.g. 0.03 s
  // gives 2 steps of 15 ms.
  const float most = std::min(t, 0.1f);
  const int steps = static_cast<int>(std::ceil(most / 0.025f));
  const FlightBox box;
  for (std::size_t i = 0; i < model.swallows.size(); ++i) {
    SwallowCue cue{model.beatCrossed, static_cast<float>(hearing.rate), static_cast<float>(model.loudness),
                   model.swallowSent == static_cast<std::int32_t>(i)};
    for (int step = 0; step < steps; ++step) {
      stepSwallow(model.swallows[i], box, most / static_cast<float>(steps), cue);
      // The beat and the send-off reach only the first sub-step, so each causes one burst or one
      // new waypoint.
      cue.beatCrossed = cue.sentOff = false;
    }
  }
}

// A section change sends a witch or a hawk at most every 80 beats; a forced flier follows the last at once.
void hearFlier(ClotheslineModel& model, const Hearing& hearing, std::uint32_t forcedFlier, double dt) {
  const bool idle = model.flierKind == kNoFlier;
  // A flier started this frame does not move until the next.
  if (hearing.section != 0 && idle && hearing.beats - model.flierStartBeats >= kFlierGapBeats) {
    // Section 1 sends a witch unless the last flier was one; otherwise a hawk is sent.
    const bool witch = hearing.section == 1 && model.lastFlierKind != kWitchFlier;
    startFlier(model, witch ? kWitchFlier : kHawkFlier, hearing);
  } else if (idle && forcedFlier != kNoFlier) {
    startFlier(model, forcedFlier, hearing);
  } else {
    advanceFlier(model, dt);
    if (model.flierKind == kHawkFlier) {
      stepHawk(model.hawk, model.hawkPath, static_cast<float>(dt), model.beatCrossed, static_cast<float>(hearing.rate));
    }
  }
}

// A kick throws a gust 2.5 m upwind of a point along the lines; between kicks it drifts downwind.
void hearGust(ClotheslineModel& model, bool kick, double dt) {
  if (!kick) {
    if (dt > 0.0 && model.gustActive) {
      // The last gust stays active and drifts downwind.
      for (int i = 0; i < 3; ++i) model.gustPosition[i] += static_cast<float>(dt) * model.gustVelocity[i];
    }
    return;
  }
  const std::uint64_t q = model.kicks++;
  const std::uint64_t base = q + model.lineSeed * kSeedStride;
  // A kick picks a point up to 3 either way along the lines, 1.2 to 1.7 high, with a strength of
  // 2.5 to 7 m/s rising with loudness.
  const double along = 3.0 * (2.0 * clotheslineDraw(base) - 1.0);
  const double rise = clotheslineDraw(base + 81);
  const double strength = 2.5 + 4.5 * clamp01(model.loudness);
  model.gustPosition = {static_cast<float>(-0.1598916 + 0.6427876 * along - 2.5 * kWindX),
                        static_cast<float>(1.7 - 0.5 * rise),
                        static_cast<float>(-5.0404134 - 0.7660444 * along - 2.5 * kWindZ)};
  model.gustVelocity = {static_cast<float>(strength * kWindX), 0.0f, static_cast<float>(strength * kWindZ)};
  model.gustActive = true;
}

// The wind along its base direction, swaying and gusting on incommensurate periods of its own clock.
void blowWind(ClotheslineModel& model) {
  // windClock advances with wind speed, so stronger wind runs through the sway and gusts faster.
  const double t = model.windClock / 2.5;
  const double strength = breezeStrength(model);
  // The weights sum to 1, so gusting scales strength between 0.45 and 1.55.
  const double gusting = 1.0 + 0.55 * (0.5 * std::sin(t) + 0.3 * std::sin(2.31 * t + 1.3) +
                                       0.2 * std::sin(4.07 * t + 2.1));
  const double sway = 0.35 * (0.5 * std::sin(0.73 * t + 0.4) + 0.3 * std::sin(1.91 * t + 2.7) +
                              0.2 * std::sin(3.37 * t + 0.9));
  const double lift = 0.2 * strength * (0.6 * std::sin(1.37 * t + 1.1) + 0.4 * std::sin(2.93 * t + 0.2));
  // Rotates the base direction by the sway, within ±0.35 rad; sway 0 gives (kWindX, kWindZ) times
  // strength.
  model.wind = {static_cast<float>(gusting * strength * (kWindZ * std::sin(sway) + kWindX * std::cos(sway))),
                static_cast<float>(lift),
                static_cast<float>(gusting * strength * (kWindZ * std::cos(sway) - kWindX * std::sin(sway)))};
}

// An onset pokes one garment somewhere in its middle, away from the lines.
ClothPush onsetPoke(ClotheslineModel& model) {
  const std::uint64_t c = model.onsetCount++;
  // Three draws per onset pick the garment and how far across and down to poke; the modulo keeps
  // the index below 5.
  const ClotheslineGarment& garment =
      kClotheslineGarments[static_cast<std::size_t>(std::floor(5.0 * clotheslineDraw(3 * c + 101))) % 5];
  // 15 to 85% across the garment, 35 to 85% of its height below the line.
  const double across = 0.15 + 0.7 * clotheslineDraw(3 * c + 102);
  const double down = 0.35 + 0.5 * clotheslineDraw(3 * c + 103);
  ClothPush poke;
  poke.centre = homesteadPoint(static_cast<float>(garment.position + across * garment.width),
                               static_cast<float>(kClotheslineHeight - garment.height * down),
                               kClotheslineLineZ[garment.line]);
  poke.radius = 0.55f;
  const float push = static_cast<float>(0.35 + 1.05 * clamp01(model.loudness));
  // A fixed unit direction, scaled 0.35 to 1.4 by loudness.
  poke.push = {0.2712157f * push, 0.3303504f * push, 0.9040523f * push};
  return poke;
}

void fillBreeze(const ClotheslineModel& model, ClotheslineBreeze& breeze) {
  for (int i = 0; i < 3; ++i) breeze.wind[i] = 1.7f * model.wind[i];
  breeze.gustPosition = model.gustPosition;
  breeze.gustStrength = model.gustActive ? 1.4f : 0.0f;
  breeze.gustVelocity = model.gustVelocity;
  // Cleared each frame; the caller sets it along with a poke.
  breeze.poked = false;
}

}  // namespace

float clotheslineLevel(std::span<const float> wave) {
  // Three times the RMS, capped at 1: RMS 0.1 gives 0.3, RMS 1/3 or more gives 1; empty or
  // non-finite input gives 0.
  if (wave.empty()) return 0.0f;
  double sum = 0.0;
  for (float sample : wave) sum += static_cast<double>(sample) * sample;
  if (!std::isfinite(sum)) return 0.0f;
  return static_cast<float>(clamp01(3.0 * std::sqrt(sum / static_cast<double>(wave.size()))));
}

void followWithRelease(double& value, double target, double dt, double release) {
  // Rises to the target at once and falls with time constant `release`; dt 0 holds the value.
  value = target >= value ? target : target + (value - target) * std::exp(-dt / release);
}

void springTowards(double& value, double& speed, double target, double stiffness, double damping, double dt) {
  if (!(dt > 0.0)) return;
  // Sub-steps of at most 5 ms, 1 to 100 of them, over at most 0.5 s: dt 0.016 gives 4 steps of 4
  // ms, dt 1 gives 100 of 5 ms.
  const int steps = static_cast<int>(std::clamp(std::ceil(dt / 0.005), 1.0, 100.0));
  const double h = std::min(dt, 0.5) / steps;
  for (int i = 0; i < steps; ++i) {
    // Speed is updated first and value then uses the new speed.
    speed += h * (stiffness * (target - value) - damping * speed);
    value += h * speed;
  }
}

// Top 24 bits of the first value from Random seeded with z, so [0, 1) in steps of 2^-24.
double clotheslineDraw(std::uint64_t z) { return static_cast<double>(Random(z).next() >> 40) * 0x1.0p-24; }

float clotheslineFieldOfView(float aspect) {
  // Below 16:9 the vertical field widens so aspect * tan(fov / 2) stays 0.682425, keeping the
  // horizontal field; at 16:9 it gives 2 atan(0.38386) ≈ 0.73304, the fixed value for wider or
  // invalid aspects.
  if (aspect > 0.0f && aspect < 1.7777778f) return 2.0f * std::atan(0.682425f / aspect);
  return 0.7330383f;
}

void hearClotheslineSky(ClotheslineModel& model, const Hearing& hearing) {
  const float view = clotheslineFieldOfView(hearing.aspect);
  // The view's height at unit depth over the pixel rows, with 0 rows taken as 1.
  model.pixelAngle = 2.0f * std::tan(view / 2.0f) / static_cast<float>(std::max(hearing.height, 1u));
  const double moved = hearing.beats - model.lastCloudBeats;
  // Clouds drift 1.5 per beat, at most 0.25 beats per frame; paused frames, backward moves and
  // jumps over 4 beats add nothing.
  if (!hearing.paused && moved > 0.0 && moved <= 4.0) model.cloudPhase += 1.5 * std::min(moved, 0.25);
  model.lastCloudBeats = hearing.beats;
}

bool hearClotheslineWeather(ClotheslineModel& model, const Hearing& hearing, std::uint32_t forcedFlier,
                            ClotheslineBreeze& breeze) {
  if (hearing.paused) {
    model.clothDt = 0.0f;
    return false;
  }
  const double dt = usableDt(hearing);
  // Cloth steps are capped at 1/30 s.
  model.clothDt = std::clamp(static_cast<float>(dt), 0.0f, 1.0f / 30.0f);
  // heldLevel falls over 3 s; loudness is updated later, so this frame's swallows and flier see
  // last frame's loudness.
  followWithRelease(model.heldLevel, clotheslineLevel(hearing.wave), dt, 3.0);
  model.beatsNow = hearing.beats;
  if (dt > 0.0) {
    stepPump(model, hearing.beats, dt);
    stepCurtain(model, hearing.kick, dt);
  }
  stepVane(model, hearing, dt);
  // The hat and the beat crossing must be settled before flySwallows and hearFlier read them.
  hearHat(model, hearing);
  model.beatCrossed = std::floor(hearing.beats) > std::floor(model.previousBeats);
  model.previousBeats = hearing.beats;
  flySwallows(model, hearing, dt);
  hearFlier(model, hearing, forcedFlier, dt);
  followWithRelease(model.loudness, clotheslineLevel(hearing.wave), dt, 1.5);
  hearGust(model, hearing.kick, dt);
  blowWind(model);
  fillBreeze(model, breeze);
  // Only onsets that are not kicks poke a garment; kicks throw gusts instead.
  if (hearing.onset && !hearing.kick) {
    breeze.poke = onsetPoke(model);
    breeze.poked = true;
  }
  const double speed = std::hypot(static_cast<double>(model.wind[0]), static_cast<double>(model.wind[2]));
  model.windClock += speed * dt;
  // The windmill turns 0.075 rad per metre of horizontal wind.
  model.windmillAngle += 0.075 * speed * dt;
  return true;
}

}  // namespace lum
