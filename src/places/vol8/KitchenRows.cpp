/*
 * Two per-frame updaters drive the kitchen's rain window and its room lights from band levels.
 * Each keeps all its memory in a caller-owned float array: 62 values for the rain and 64 for the
 * room. Each update first clears non-finite entries and then caps the step at 0.1 s. Most values
 * move by exponential easing toward a target, some with separate rise and fall times. The room
 * update gathers the frame's shared facts into a RoomStep and then runs its helpers in a fixed
 * order, so later helpers read what earlier ones wrote, such as the beat counter v[41] and the
 * centre bounds.
 */
#include "places/vol8/KitchenRows.h"

#include <algorithm>
#include <cmath>

#include "painting/Framing.h"
#include "painting/ThingPlace.h"

namespace lum {

// Read once per room update: a nonzero pointed-to value during a loud frame steps the light
// pattern v[42] and clears the rocker flag v[48].
thread_local const std::int32_t* kitchenHeard = nullptr;

namespace {

constexpr float kPi = 3.14159265f;
// Arrays shorter than these counts are left untouched by their updater.
constexpr std::uint32_t kRainValues = 62, kRoomValues = 64;

// Non-finite or negative band values count as zero in every mean and sum.
float counted(float v) { return std::isfinite(v) ? std::max(v, 0.0f) : 0.0f; }

// The mean of the counted band values of [from, to), read no further than the bands go, over the range's width.
float meanOf(std::span<const float> bands, std::size_t from, std::size_t to) {
  // An empty or reversed range gives 0, which also avoids dividing by zero.
  if (to <= from) return 0;
  double sum = 0;
  // Bands past the end add nothing but still count in the width: with 4 bands, [2, 8) sums bands 2
  // and 3 and divides by 6.
  for (std::size_t k = from; k < std::min(to, bands.size()); ++k) sum += counted(bands[k]);
  return static_cast<float>(sum / static_cast<double>(to - from));
}

void clearNonFinite(float* values, std::uint32_t count) {
  for (std::uint32_t k = 0; k < count; ++k) {
    if (!std::isfinite(values[k])) values[k] = 0;
  }
}

// Closes the fraction 1 - exp(-h/tau) of the gap, using the rising time when below the target;
// with h = tau, about 63% of the gap goes in one step.
void ease(float& x, float target, float h, float rising, float falling) {
  x += (target - x) * (1 - std::exp(-h / (x < target ? rising : falling)));
}
void ease(float& x, float target, float h, float tau) { ease(x, target, h, tau, tau); }
// Lets faded values reach exactly zero, and only while the input is quiet.
void snap(float& x, bool quiet, float below) {
  if (quiet && x < below) x = 0;
}

// Lane k owns its clock and three drop stamps at 1+4k..4+4k, a smoothed level at 41+k and a
// cooldown at 51+k, so lanes 0..9 fill slots 1..60.
void rainLane(float* v, std::size_t k, std::span<const float> bands, float m, float h) {
  float& clock = v[1 + 4 * k];
  float& newest = v[2 + 4 * k];
  float& second = v[3 + 4 * k];
  float& third = v[4 + 4 * k];
  float& smoothed = v[41 + k];
  float& cooldown = v[51 + k];
  // The clock is kept at 1 or more so a real stamp (above 0.5) can be told from an empty stamp of
  // 0.
  if (clock < 1) clock = 1;
  const std::size_t n = bands.size();
  // Each lane takes its tenth of the bands, at least one band wide: with n = 25 and k = 3, b0 = 7
  // and b1 = 10.
  const std::size_t b0 = n * k / 10, b1 = std::min(n, std::max(b0 + 1, n * (k + 1) / 10));
  const float level = n == 0 ? 0.0f : meanOf(bands, b0, b1);
  cooldown = std::max(cooldown - h, 0.0f);
  // A new drop needs a free third slot or an oldest stamp more than 1.25 clock units old, so a
  // lane holds at most three recent drops.
  const bool room = third < 0.5f || clock - third > 1.25f;
  // A drop fires when the lane jumps well above its own smoothed level and a share of the slow
  // peak v[61]; the stamps shift down and a 0.3 s cooldown starts.
  if (room && m > 0.003f && cooldown == 0 && level > 1.6f * smoothed + 0.02f * v[61] + 0.0001f) {
    third = second, second = newest, newest = clock;
    cooldown = 0.3f;
  }
  // The smoothed level rises quickly, so a sustained loud level soon stops retriggering, and falls
  // slowly.
  ease(smoothed, level, h, 0.08f, 0.8f);
  // The clock runs at 0.22 per second only within 2 units of the newest drop, so a lane without
  // new drops stands still.
  if (newest > 0.5f && clock - newest < 2) clock += 0.22f * h;
  // Rebasing keeps the clock small enough for its small per-frame increments to register in float;
  // subtracting 3000 from the clock and from each set stamp keeps their differences.
  if (clock > 4000) {
    for (float* stamp : {&newest, &second, &third}) *stamp = *stamp > 0.5f ? std::max(0.0f, *stamp - 3000) : 0.0f;
    clock -= 3000;
  }
}

// Per-frame facts shared by the room helpers: capped step h, mean band m, beat-phase fraction f,
// relative loudness L, and flags for a loud frame, a dead frame and a beat wrap.
struct RoomStep {
  float h = 0, m = 0, f = 0, L = 0;
  bool loud = false, dead = true, beat = false;
};

// f is the fractional part of phase; a beat is a wrap of f by more than half (0.9 to 0.1). v[43]
// is updated even when dead, so a resumed frame fires no false beat.
void roomBeat(float* v, RoomStep& s, double phase, bool live) {
  s.f = std::isfinite(phase) ? static_cast<float>(phase - std::floor(phase)) : 0.0f;
  s.dead = !s.loud || !live;
  if (s.dead) {
    v[43] = s.f;
    return;
  }
  s.beat = s.f < v[43] - 0.5f;
  v[43] = s.f;
  if (!s.beat) return;
  // 840 is even, so the parity read by counterEven keeps alternating across the wrap.
  v[41] = std::fmod(v[41] + 1, 840.0f);
  // Arms the rocker once its strength v[6] has faded below 0.05.
  if (v[48] < 0.5f && v[6] < 0.05f) v[48] = 1;
}

double squareOf(float s) { return std::isfinite(s) ? static_cast<double>(s) * s : 0.0; }

// The beat counter's parity flips the direction of the alternating motions.
bool counterEven(const float* v) { return static_cast<std::int64_t>(v[41]) % 2 == 0; }

void roomLevels(float* v, const RoomStep& s, std::span<const float> bands, float U) {
  const std::size_t n = bands.size();
  float b = 0;
  if (s.loud) {
    // v[0] follows the upper-band level U over its slow peak v[61]; v[1] is a phase that runs
    // faster with loudness and wraps at 1000.
    ease(v[0], std::clamp(U / std::max(0.0001f, v[61]), 0.0f, 1.0f), s.h, 1.5f);
    v[1] = std::fmod(v[1] + (0.01f + 0.08f * s.L + 0.08f * v[0]) * s.h, 1000.0f);
    const float B = meanOf(bands, 0, std::max<std::size_t>(1, n / 8));
    // Bass is the mean of the lowest eighth of the bands (at least one band), taken relative to
    // 1.5 times the overall peak v[44].
    b = std::clamp(B / std::max(0.0001f, 1.5f * v[44]), 0.0f, 1.0f);
    if (b > v[45] + 0.18f && b > 0.45f) {
      // Only a hit that beats the held peak v[57] by 0.1 kicks the pendulum velocity v[63], and
      // the beat parity picks the side.
      if (b > v[57] + 0.1f) v[63] += 0.16f * b * (counterEven(v) ? 1.0f : -1.0f);
      v[57] = std::max(b, v[57]);
    }
  } else {
    ease(v[0], 0, s.h, 1.5f);
  }
  // The held peak falls 3 per second, so a peak of 1 is gone in a third of a second.
  v[57] = std::max(0.0f, v[57] - 3 * s.h);
  ease(v[45], b, s.h, 0.25f);
  ease(v[2], 0.055f * v[57], s.h, 0.05f);
  if (s.beat) v[3] = std::fmod(v[3] + 2.4f, 2 * kPi);
}

void roomBalance(float* v, const RoomStep& s, std::span<const float> wave, std::int32_t stride) {
  double a = 0, b2 = 0;
  // Compares the energy of the first two samples of each stride-wide group; a stride below 2 gives
  // balance 0.
  if (stride >= 2 && wave.size() >= 2) {
    for (std::size_t i = 1; i < wave.size(); i += static_cast<std::size_t>(stride)) {
      a += squareOf(wave[i - 1]);
      b2 += squareOf(wave[i]);
    }
  }
  const float balance = s.loud && a + b2 > 1e-9 ? static_cast<float>(std::clamp((a - b2) / (a + b2), -1.0, 1.0)) : 0;
  ease(v[47], balance, s.h, 0.6f);
  float d = 0;
  if (s.loud) {
    // v[58] is a 30 s baseline, so d tracks only recent shifts: a 0.1 shift away from it gives d =
    // 0.6.
    ease(v[58], balance, s.h, 30);
    d = std::clamp(6 * (v[47] - v[58]), -1.0f, 1.0f);
  }
  ease(v[4], 0.42f * d, s.h, 0.7f);
}

void roomRocker(float* v, const RoomStep& s, bool live) {
  // While armed, live and loud, v[5] follows cos(pi f), flipped on each beat by parity, and v[6]
  // gains 0.06 per beat up to 1.
  if (s.loud && live && v[48] > 0.5f) {
    const float swing = std::cos(kPi * s.f) * (counterEven(v) ? -1.0f : 1.0f);
    ease(v[5], swing, s.h, 0.06f);
    if (s.beat) v[6] = std::min(v[6] + 0.06f, 1.0f);
    return;
  }
  if (s.loud) ease(v[5], -1, s.h, 0.4f);
  if (s.loud && v[48] < 0.5f) {
    ease(v[6], 0, s.h, 0.6f);
    // The exact zero lets roomBeat re-arm the rocker.
    if (v[6] < 0.01f) v[6] = 0;
  }
}

void roomCentre(float* v, const RoomStep& s, float c) {
  if (!s.loud) return;
  ease(v[46], c, s.h, 0.12f);
  // Bounds that are not ordered, as in the all-zero start, are reset around the current centre.
  if (v[59] >= v[60]) {
    v[46] = c;
    v[59] = std::max(0.0f, c - 0.05f);
    v[60] = v[59] + 0.1f;
  }
  // Bounds jump outward at once and relax inward over about 20 s.
  if (v[46] < v[59]) v[59] = v[46]; else ease(v[59], v[46], s.h, 20);
  if (v[46] > v[60]) v[60] = v[46]; else ease(v[60], v[46], s.h, 20);
  // The bounds are kept at least 0.1 apart around their middle: 0.4 and 0.45 become 0.375 and
  // 0.475.
  if (v[60] - v[59] < 0.1f) {
    const float middle = (v[59] + v[60]) / 2;
    v[59] = middle - 0.05f, v[60] = middle + 0.05f;
  }
}

void roomSpotsAndLights(float* v, const RoomStep& s) {
  for (std::int32_t i = 0; i < 10; ++i) {
    const float target =
        s.dead ? 0.0f : 0.035f * s.L * kitchenLightPattern(static_cast<std::int32_t>(v[42]), static_cast<std::int32_t>(v[41]), i);
    ease(v[7 + i], target, s.h, 0.1f, 0.22f);
    snap(v[7 + i], !s.loud, 0.0001f);
  }
  // Six spots v[17..22] form a bump at the centre's place p within its bounds: at p = 0.5, spots 2
  // and 3 sit 0.5 away and reach about 0.57 of g.
  const float p = std::clamp((v[46] - v[59]) / std::max(0.001f, v[60] - v[59]), 0.0f, 1.0f);
  const float g = std::clamp(1.4f * v[0], 0.0f, 1.0f);
  for (int k = 0; k < 6; ++k) {
    const float d = 6 * p - 0.5f - static_cast<float>(k);
    ease(v[17 + k], s.loud ? g * std::exp(-d * d / 0.45f) : 0.0f, s.h, 0.15f, 0.6f);
    snap(v[17 + k], !s.loud, 0.001f);
  }
}

void roomDeciles(float* v, const RoomStep& s, std::span<const float> bands) {
  const std::size_t n = bands.size();
  float D[9] = {};
  // D[1..8] are the band tenths 1 to 8, each at least one band wide; D[0] stays unused.
  for (std::size_t j = 1; j <= 8 && n > 0; ++j) D[j] = meanOf(bands, n * j / 10, std::max(n * j / 10 + 1, n * (j + 1) / 10));
  for (std::size_t j = 2; j <= 7; ++j) {
    const float level = v[49 + j - 1];
    float target = 0;
    if (s.loud && D[j] > 1.35f * level && D[j] > 0.15f * v[44]) {
      // Bursts v[23..28] for tenths 2..7 rise from 0 at 1.35 times their smoothed level to the
      // full 0.055 at 1.85 times.
      target = 0.055f * std::min(1.0f, 2 * (D[j] / std::max(0.00001f, level) - 1.35f));
    }
    ease(v[23 + j - 2], target, s.h, 0.15f, 0.6f);
    snap(v[23 + j - 2], !s.loud, 0.0001f);
  }
  int lit = 0;
  // Counts lit flares so that a dark flare may light only while fewer than three are lit; lit
  // flares may keep refreshing.
  for (std::size_t j = 1; j <= 8; ++j) lit += v[29 + j - 1] > 0.028f ? 1 : 0;
  for (std::size_t j = 1; j <= 8; ++j) {
    float& x = v[29 + j - 1];
    const float level = v[49 + j - 1];
    if (s.loud && D[j] > 1.5f * level && D[j] > 0.12f * v[44] && (x > 0.028f || lit < 3)) {
      const float target = 0.28f * std::min(1.0f, D[j] / std::max(0.0001f, v[44]) + 0.4f);
      if (x < target) {
        const bool wasDark = x <= 0.028f;
        ease(x, target, s.h, 0.12f);
        if (wasDark) ++lit;
      }
    }
    // Flares then fall linearly at 0.112 per second, so a full 0.28 flare fades in 2.5 s.
    x = std::max(0.0f, x - 0.112f * s.h);
  }
  // The smoothed tenths update last, so this frame's tests compare against last frame's levels.
  for (std::size_t j = 1; j <= 8; ++j) ease(v[49 + j - 1], D[j], s.h, 1.6f);
}

void roomSwingAndPendulum(float* v, const RoomStep& s, std::span<const float> bands) {
  if (s.beat) v[37] = std::fmod(v[37] + 1, 43200.0f);
  ease(v[62], s.dead ? 0.0f : 0.1f * (0.55f + 0.45f * s.L), s.h, 1.5f, 2);
  snap(v[62], !s.loud, 0.0001f);
  v[38] = v[62] * std::cos(kPi * s.f) * (counterEven(v) ? 1.0f : -1.0f);
  // Two half-steps of semi-implicit Euler for the pendulum angle v[39] and velocity v[63], with
  // stiffness 19.6 and damping 0.7, the angle clamped to plus or minus 0.12.
  const float k = s.h / 2;
  for (int half = 0; half < 2; ++half) {
    const float a = -19.6f * v[39] - 0.7f * v[63];
    v[63] += a * k;
    v[39] = std::clamp(v[39] + v[63] * k, -0.12f, 0.12f);
  }
  if (!s.loud && std::abs(v[39]) <= 0.0001f && std::abs(v[63]) <= 0.001f) v[39] = v[63] = 0;
  const std::size_t n = bands.size();
  float target = 0;
  if (s.loud) {
    // The top eighth of the bands; with no bands the range is [0, 1), which reads nothing and
    // gives 0.
    const std::size_t from = 7 * n / 8, to = std::max(n, from + 1);
    target = std::clamp(2 * meanOf(bands, from, to) / std::max(0.0001f, v[44]), 0.0f, 1.0f);
  }
  ease(v[40], target, s.h, 0.3f);
  snap(v[40], !s.loud, 0.001f);
}

}  // namespace

ScreenBox kitchenRainBox(const Framing& framing, float aspect, float pad) {
  const FramingThing& t = framing.things[1];
  // Screen box of framing thing 1, widened 0.05 at each side and top and spanning from 0.3 behind
  // it to 0.05 in front.
  return thingScreenBox(framing, 1, {-(t.width / 2) - 0.05f, -0.05f, -0.3f}, {t.width / 2 + 0.05f, t.height + 0.05f, 0.05f},
                        aspect, pad);
}

void kitchenRainLive(float* v, std::uint32_t count, std::span<const float> bands, float dt, const Framing&) {
  if (v == nullptr || count < kRainValues) return;
  clearNonFinite(v, kRainValues);
  // A bad or zero dt still leaves the array cleaned but advances nothing.
  if (!(std::isfinite(dt) && dt > 0)) return;
  const float h = std::min(dt, 0.1f);
  const std::size_t n = bands.size();
  const float m = n == 0 ? 0.0f : meanOf(bands, 0, n);
  // Slow peak of the mean, decaying with a 12 s time constant but never below the current mean.
  v[61] = std::max(v[61] * std::exp(-h / 12), m);
  if (m <= 0.003f) {
    // Wetness v[0] dries at 1/40 per second in silence and gathers at up to 1/90 per second, so
    // going from dry to fully wet takes at least 90 s.
    v[0] -= h / 40;
  } else {
    const float u = meanOf(bands, n / 8, n);
    v[0] += h * std::clamp(u / std::max(0.0001f, v[61]), 0.0f, 1.0f) / 90;
  }
  v[0] = std::clamp(v[0], 0.0f, 1.0f);
  for (std::size_t k = 0; k < 10; ++k) rainLane(v, k, bands, m, h);
}

float kitchenLightPattern(std::int32_t pattern, std::int32_t beat, std::int32_t light) {
  const auto ramp = [](float d) { return std::max(0.0f, 1 - std::abs(d) / 1.6f); };
  // c is the light's index and f its distance from the middle, 4.5.
  const float c = static_cast<float>(light), f = std::abs(c - 4.5f);
  const auto b10 = static_cast<float>(beat % 10), b5 = static_cast<float>(beat % 5);
  // Normalises negative patterns: -1 selects case 7.
  switch (((pattern % 8) + 8) % 8) {
    // The ramp is a triangle 1.6 wide: on beat 13, light 3 gets 1 and light 4 gets 0.375.
    case 0: return ramp(c - b10);
    case 1: return ramp(9 - c - b10);
    case 2: return (light / 2 + beat) % 2 == 0 ? 1.0f : 0.0f;
    case 3: return beat % 2 == 0 ? f / 4.5f : 1 - f / 4.5f;
    case 4: return ramp(f - b5);
    case 5: return ramp(4.5f - f - b5);
    case 6: return f < b5 + 1 ? 1.0f : 0.0f;
    default: return (light + beat) % 2 == 0 ? 1.0f : 0.0f;
  }
}

void kitchenRoomLive(float* v, std::uint32_t count, std::span<const float> wave, std::int32_t stride,
                     std::span<const float> bands, double phase, bool live, bool, float dt, const Framing&) {
  if (v == nullptr || count < kRoomValues) return;
  clearNonFinite(v, kRoomValues);
  if (!(std::isfinite(dt) && dt > 0)) return;
  RoomStep s;
  s.h = std::min(dt, 0.1f);
  const std::size_t n = bands.size();
  s.m = n == 0 ? 0.0f : meanOf(bands, 0, n);
  // v[44] is the slow peak of the whole mean; v[61] below is the slow peak of the upper-band mean
  // U.
  v[44] = std::max(v[44] * std::exp(-s.h / 12), s.m);
  s.loud = s.m > 0.003f;
  s.L = s.loud ? std::min(1.0f, s.m / std::max(0.0001f, v[44])) : 0.0f;
  // Reached on a loud frame with a nonzero heard value: steps the light pattern v[42] through its
  // 8 values and disarms the rocker.
  if (kitchenHeard != nullptr && s.loud && *kitchenHeard != 0) {
    v[42] = std::fmod(v[42] + 1, 8.0f);
    v[48] = 0;
  }
  // Runs first so every later helper sees this frame's beat flag and phase.
  roomBeat(v, s, phase, live);
  double S = 0, W = 0;
  // Skips the lowest eighth, which is left to the bass measure.
  for (std::size_t i = n / 8; i < n; ++i) S += counted(bands[i]), W += static_cast<double>(i) * counted(bands[i]);
  const float U = n == 0 ? 0.0f : static_cast<float>(S / static_cast<double>(n - n / 8));
  const double from = static_cast<double>(n / 8), span = static_cast<double>(n) - 1 - from;
  // Centroid of the upper bands scaled to 0..1: with n = 16, all energy in band 15 gives (15 - 2)
  // / 13 = 1. Too few bands or silence gives 0.5.
  const float c = n >= 2 && S > 0.000001 && span > 0 ? static_cast<float>(std::clamp((W / S - from) / span, 0.0, 1.0)) : 0.5f;
  v[61] = std::max(v[61] * std::exp(-s.h / 12), U);
  roomLevels(v, s, bands, U);
  roomBalance(v, s, wave, stride);
  roomRocker(v, s, live);
  roomCentre(v, s, c);
  roomSpotsAndLights(v, s);
  roomDeciles(v, s, bands);
  roomSwingAndPendulum(v, s, bands);
}

}  // namespace lum
