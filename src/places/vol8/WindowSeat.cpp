/*
 * Drives the window seat's 62 stored values from the music each frame. windowSeatLive finds the
 * band mean and spectral centre and runs windowSeatClocks, then windowSeatSwell, then
 * windowSeatBirds; the swell reads the peak the clocks have just updated. All state sits in the
 * caller's float array, and the clocks treat a row whose level, clocks and span start are zero as
 * fresh. The birds share one beat counter and five perch slots. The cat's head follows one bird
 * through perchOf and headTarget, and the box functions turn framing things into screen boxes.
 */
#include "places/vol8/WindowSeat.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "painting/Framing.h"
#include "painting/ThingPlace.h"
#include "places/vol8/FestiveFrame.h"

namespace lum {
namespace {

constexpr float kPi = 3.14159265f;
// Besides the named slots: 1 swell, 2 bird count, 3 head angle, 7 and 8 alternate-beat pulses,
// 9+3k to 11+3k a perch's quarter (0 empty), seconds since arrival and leaving progress (-1 while
// perched), 35 to 37 swell amplitude, phase and last beat fraction, 38+3q to 40+3q each quarter's
// fast and slow followers and re-arm flag, 50+k beats perched, 55 head target, 56 quiet seconds,
// 57 and 58 last fraction and beat count, 59 arrivals made.
constexpr std::uint32_t kValues = 62;
constexpr std::uint32_t kCat = 4, kFeeder = 6, kWindow = 1, kPicture = 11;
// Where the clocks keep their values.
enum Slot : std::uint32_t {
  kLevel = 0, kClock = 4, kSecond = 5, kLean = 6, kPeak = 28, kCentre = 29, kSlowCentre = 30, kSmoothLoud = 31,
  kAccent = 32, kAccentTime = 33, kAccentPulse = 34, kSpans = 24, kQuiet = 60, kRate = 61
};

// A negative or non-finite band counts as silence.
float counted(float v) { return std::isfinite(v) ? std::max(v, 0.0f) : 0.0f; }
float fractionOf(double phase) { return std::isfinite(phase) ? static_cast<float>(phase - std::floor(phase)) : 0.0f; }

// Moves x toward target by the fraction a first-order lag covers in time k, using the rising
// constant when x is below target; for example, k equal to tau closes 63% of the gap.
void ease(float& x, float target, float k, float rising, float falling) {
  x += (target - x) * (1 - std::exp(-k / (x < target ? rising : falling)));
}
void ease(float& x, float target, float k, float tau) { ease(x, target, k, tau, tau); }

// Fails on a null or short array; otherwise it zeroes every non-finite stored value, even when dt
// turns out unusable.
bool usable(float* values, std::uint32_t count, float dt) {
  if (values == nullptr || count < kValues) return false;
  for (std::uint32_t k = 0; k < kValues; ++k) {
    if (!std::isfinite(values[k])) values[k] = 0;
  }
  return std::isfinite(dt) && dt > 0;
}

float bandMean(std::span<const float> bands) {
  if (bands.empty()) return 0;
  double sum = 0;
  for (float b : bands) sum += counted(b);
  return static_cast<float>(sum / static_cast<double>(bands.size()));
}

ScreenBox catBox(const Framing& framing, float aspect, float pad) {
  // The box is sized for a cat 0.24 wide and scaled by the shown cat's width.
  const float c = framing.things[kCat].width / 0.24f;
  return thingScreenBox(framing, kCat, {-0.17f * c, 0, -0.13f * c}, {0.3f * c, 0.41f * c, 0.27f * c}, aspect, pad);
}

// A bird's perch (x, y, z in the feeder's frame, and the way it faces), moved along its flight in or out.
std::array<float, 4> perchOf(const float* v, int slot, const FramingThing& feeder) {
  const float W = feeder.width, D = feeder.depth, H = feeder.height;
  const std::array<std::array<float, 4>, 5> perches = {{{-0.29f * W, 0.034f, 0.4f * D, kPi},
                                                        {0.29f * W, 0.034f, 0.47f * D, 0},
                                                        {-0.47f * W, 0.034f, -0.08f * D, 0},
                                                        {0.47f * W, 0.034f, -0.02f * D, kPi},
                                                        {0, H, 0.3f * D, kPi / 2}}};
  std::array<float, 4> p = perches[static_cast<std::size_t>(slot)];
  const float time = v[10 + 3 * slot], progress = v[11 + 3 * slot];
  // A leaving bird moves out along its facing by up to 1.4 and back by 0.8 over 0.9 s, eased in
  // quadratically; progress 0.45 gives s = 0.25.
  if (progress >= 0) {
    const float s = std::pow(std::min(progress / 0.9f, 1.0f), 2.0f);
    p[0] += 1.4f * s * std::cos(p[3]);
    p[2] += s * (1.4f * std::sin(p[3]) - 0.8f);
  } else {
    // A perched bird flies in over its first second, its offset shrinking with the square of the
    // time left; at 0.5 s it is a quarter of 1.2 out and 0.9 back.
    const float b = time < 1 ? 1 - std::max(time, 0.0f) : 0.0f, k = b * b;
    p[0] -= 1.2f * k * std::cos(p[3]);
    p[2] -= k * (1.2f * std::sin(p[3]) + 0.9f);
  }
  return p;
}

float headTarget(const float* v, int watched, const Framing& framing) {
  const FramingThing& cat = framing.things[kCat];
  const FramingThing& feeder = framing.things[kFeeder];
  // With no cat or no feeder the head stays straight.
  if (!cat.present || !feeder.present) return 0;
  const std::array<float, 4> p = perchOf(v, watched, feeder);
  const float beta = feeder.turn * kPi / 180, gamma = cat.turn * kPi / 180;
  // Rotates the perch by the feeder's turn, given in degrees, into room coordinates.
  const float X = feeder.x + p[0] * std::cos(beta) - p[2] * std::sin(beta);
  const float Z = feeder.z + p[0] * std::sin(beta) + p[2] * std::cos(beta);
  const float dx = X - cat.x, dz = Z - cat.z;
  // This is the bird's bearing in the cat's own frame, zero along its facing; any bird more than
  // about 21 degrees aside gets the full 0.6 turn.
  const float angle = std::atan2(dx * std::cos(gamma) + dz * std::sin(gamma), dx * std::sin(gamma) - dz * std::cos(gamma));
  return std::clamp(1.6f * angle, -0.6f, 0.6f);
}

struct BirdBeat {
  bool beat = false;
  float f = 0;
};

BirdBeat birdBeats(float* v, double phase, bool live, bool quiet) {
  BirdBeat b;
  b.f = fractionOf(phase);
  float pulse = 0;
  if (live && !quiet) {
    // A beat is counted when the fraction drops by more than half since the last frame, meaning
    // the phase wrapped.
    b.beat = b.f < v[57] - 0.5f;
    if (b.beat) v[58] = std::fmod(v[58] + 1, 1024.0f);
    const float g = b.f > 0.5f ? 1 - b.f : b.f;
    // The pulse is a parabola: 1 on the beat and 0 from 0.16 of a beat either side.
    pulse = std::max(0.0f, 1 - (g / 0.16f) * (g / 0.16f));
  }
  // Stored even while silent, so the next live frame compares against a current fraction.
  v[57] = b.f;
  // Parity counts the coming beat once past mid-beat, so each pulse stays on one output across the
  // wrap. With count 3, f 0.9 gives x 0; after the wrap, count 4 and f 0.05 also give x 0.
  const float x = std::fmod(v[58] + (b.f > 0.5f ? 1.0f : 0.0f), 2.0f);
  v[7] = x < 0.5f ? pulse : 0.0f;
  v[8] = x >= 0.5f ? pulse : 0.0f;
  return b;
}

void emptySlot(float* v, int k) {
  // Slot empty, time zero, progress -1 and no beats, so the next bird starts fresh.
  v[9 + 3 * k] = 0, v[10 + 3 * k] = 0, v[11 + 3 * k] = -1;
  v[50 + k] = 0;
}

}  // namespace

ScreenBox windowSeatBox(const Framing& framing, float aspect, float pad) { return catBox(framing, aspect, pad); }

ScreenBox windowSeatRestBox(const Framing& framing, float aspect, float pad) {
  const FramingThing& t = framing.things[kWindow];
  const ScreenBox window = thingScreenBox(framing, kWindow, {-t.width / 2, 0.64f, -0.3f - t.depth},
                                          {t.width / 2, t.height, 0.01f - t.depth}, aspect, pad);
  // ok is set to 1 whatever the two boxes reported.
  ScreenBox out = festiveUnion(window, catBox(framing, aspect, pad));
  out.ok = 1;
  return out;
}

ScreenBox windowSeatPaintedBox(const Framing& framing, float aspect, float pad) {
  const FramingThing& t = framing.things[kPicture];
  return thingScreenBox(framing, kPicture, {-t.width / 2 + 0.072f, 0.072f, 0}, {t.width / 2 - 0.072f, t.height - 0.072f, t.depth},
                        aspect, pad);
}

float windowSeatPaintedAspect(const Framing& framing) {
  const FramingThing& t = framing.things[kPicture];
  // The same 0.072 inset on each side as the box above, with a 0.001 floor against zero or
  // negative sizes.
  return std::max(0.001f, t.width - 0.144f) / std::max(0.001f, t.height - 0.144f);
}

void windowSeatClocks(float* v, float mean, float centre, bool loud, float dt, float limit) {
  HeldSpans spans{v[kSpans], v[kSpans + 1], v[kSpans + 2], v[kSpans + 3]};
  // A fresh row gets a span record starting just over limit before zero on the 1024 cycle (1012.88
  // for limit 12) and half a second of quiet.
  if (spans.currentStart <= 0 && v[kLevel] == 0 && v[kClock] == 0 && v[kSecond] == 0) {
    const float ago = -1.01f * limit;
    spans = HeldSpans{(ago < 0 ? ago + 1024 : ago) + 1, 0, 0, 0};
    v[kQuiet] = 0.5f;
  }
  v[kQuiet] = loud ? 0.0f : std::min(60.0f, v[kQuiet] + dt);
  // The peak decays over 12 s but never falls below the mean or 0.003, so the divisions by it
  // below stay finite.
  v[kPeak] = std::max({mean, v[kPeak] * std::exp(-dt / 12), 0.003f});
  if (loud) {
    // Level and centres move only while loud; the level rises in 0.6 s and falls in 3 s.
    ease(v[kLevel], std::clamp(mean / v[kPeak], 0.0f, 1.0f), dt, 0.6f, 3.0f);
    v[kLevel] = std::clamp(v[kLevel], 0.0f, 1.0f);
    ease(v[kCentre], std::clamp(centre, 0.0f, 1.0f), dt, 0.5f);
    ease(v[kSlowCentre], v[kCentre], dt, 6);
  }
  // Lean is six times how far the centre leads its slow copy: 0.6 against 0.5 gives a target of
  // 0.6.
  ease(v[kLean], std::clamp(6 * (v[kCentre] - v[kSlowCentre]), -1.0f, 1.0f), dt, 4);
  v[kLean] = std::clamp(v[kLean], -1.0f, 1.0f);
  v[kAccentTime] += dt;
  v[kAccentPulse] *= std::exp(-dt / 2.5f);
  // An accent needs the mean above 1.6 times the smoothed loudness and 0.8 of the peak, at least 4
  // s after the last. The smoothing is updated after this test, so the jump is measured against
  // earlier frames.
  if (loud && mean > 1.6f * v[kSmoothLoud] && mean > 0.8f * v[kPeak] && v[kAccentTime] > 4) {
    v[kAccentPulse] = 1, v[kAccentTime] = 0;
  }
  ease(v[kAccent], v[kAccentPulse], dt, 0.8f);
  v[kAccent] = std::clamp(v[kAccent], 0.0f, 1.0f);
  ease(v[kSmoothLoud], mean, dt, 4);
  const float r = loud ? std::clamp(mean / v[kPeak], 0.0f, 1.0f) : 0.0f;
  // Within half a second of sound, the rate follows (0.35 + 0.75 r) times level, so r 1 and level
  // 1 give 1.1. After that it holds, rising toward 0.15 only if lower, so the clock keeps ticking
  // in quiet.
  if (v[kQuiet] < 0.5f || !std::isfinite(v[kRate])) {
    v[kRate] = (0.35f + 0.75f * r) * v[kLevel];
    if (!std::isfinite(v[kRate])) v[kRate] = 0.15f;
  } else {
    ease(v[kRate], std::max(0.15f, v[kRate]), dt, 1);
  }
  // The clocks advance only while the span record's step allows it, and the level drops to zero
  // otherwise. The second clock runs on accent and lean, and runs backward when lean is negative.
  if (spans.step(v[kQuiet] < 0.5f, v[kClock], 1024, limit)) {
    v[kClock] += v[kRate] * dt;
    v[kSecond] += (1.8f * v[kAccent] + 0.45f * v[kLean]) * dt * v[kLevel];
  } else {
    v[kLevel] = 0;
  }
  v[kClock] = std::fmod(v[kClock], 1024.0f);
  v[kSecond] = std::fmod(v[kSecond], 1024.0f);
  v[kSpans] = spans.currentStart, v[kSpans + 1] = spans.currentEnd;
  v[kSpans + 2] = spans.previousStart, v[kSpans + 3] = spans.previousEnd;
}

void windowSeatSwell(float* v, std::uint32_t count, std::span<const float> bands, double phase, bool live, float dt) {
  if (!usable(v, count, dt)) return;
  const float m = bandMean(bands);
  float target = 0;
  // The target is 0 when silent or not live, otherwise the loudness over the peak, at least 0.35
  // and capped at 1: 0.2 gives 0.35, 0.7 gives 0.7, 1.3 gives 1.
  if (m > 0.003f && live) {
    const float ratio = m / std::max(0.003f, v[kPeak]);
    target = ratio <= 1 ? std::max(0.35f, ratio) : 1.0f;
  }
  // The step is capped at 0.1 s; the swell rises over 1.5 s and falls over 3 s.
  ease(v[35], target, std::min(dt, 0.1f), 1.5f, 3.0f);
  v[35] = std::clamp(v[35], 0.0f, 1.0f);
  if (target == 0 && v[35] < 0.002f) v[35] = 0;
  const float f = fractionOf(phase);
  // Only forward steps of under half a beat, taken while live, advance the phase, so a jump or
  // stall leaves the swell where it was.
  float d = f - v[37];
  if (d < -0.5f) d += 1;
  if (d > 0 && d < 0.5f && live) v[36] = std::fmod(v[36] + d, 2.0f);
  v[37] = f;
  // v36 runs from 0 to 2 over two beats, so the swell peaks at 0.55 times its amplitude after one
  // beat and returns to 0 after two.
  v[1] = (0.5f - 0.5f * std::cos(kPi * v[36])) * v[35] * 0.55f;
}

void windowSeatBirds(float* v, std::uint32_t count, std::span<const float> bands, double phase, bool live, float dt,
                     const Framing& framing) {
  if (!usable(v, count, dt)) return;
  const float h = std::min(dt, 0.1f);
  const std::size_t n = bands.size();
  std::array<float, 4> Q{};
  // Averages the bands into four quarters, two bands each when there are 8. With fewer than 4
  // bands all quarters stay zero and no bird arrives.
  if (n >= 4) {
    for (std::size_t i = 0; i < n; ++i) Q[std::min<std::size_t>(3, 4 * i / n)] += counted(bands[i]);
    for (std::size_t q = 0; q < 4; ++q) {
      const std::size_t width = q == 3 ? n - 3 * n / 4 : (q + 1) * n / 4 - q * n / 4;
      Q[q] = width == 0 ? 0.0f : Q[q] / static_cast<float>(width);
    }
  }
  const bool quiet = n == 0 || bandMean(bands) <= 0.003f;
  const float quietBefore = v[56];
  v[56] = quiet ? std::min(1024.0f, v[56] + h) : 0.0f;
  const BirdBeat beat = birdBeats(v, phase, live, quiet);
  int present = 0, longest = -1;
  // A perched bird counts beats after its first second and starts leaving at 12. The leaving
  // progress frees the slot at 0.9 s. The perched bird with the most beats is kept as the next to
  // go in quiet.
  for (int k = 0; k < 5; ++k) {
    if (v[9 + 3 * k] < 0.5f) continue;
    v[10 + 3 * k] = std::min(1024.0f, v[10 + 3 * k] + h);
    if (v[11 + 3 * k] < 0) {
      if (beat.beat && v[10 + 3 * k] >= 1) v[50 + k] += 1;
      if (v[50 + k] >= 12) {
        v[11 + 3 * k] = 0;
      } else if (longest < 0 || v[50 + k] > v[50 + longest]) {
        longest = k;
      }
    } else {
      v[11 + 3 * k] += h;
      if (v[11 + 3 * k] >= 0.9f) emptySlot(v, k);
    }
    present += v[9 + 3 * k] >= 0.5f ? 1 : 0;
  }
  // Each time quiet passes another multiple of 0.6 s, as from 0.55 to 0.62, that bird starts to
  // leave, so birds go one at a time.
  const float leaveBefore = std::floor(quietBefore / 0.6f), leaveNow = std::floor(v[56] / 0.6f);
  if (quiet && longest >= 0 && leaveNow > leaveBefore && leaveNow >= 1) v[11 + 3 * longest] = 0;
  int newest = -1;
  // A bird arrives when a quarter's fast follower jumps past 1.35 times its slow one. The quarter
  // re-arms only once fast falls back within 1.05 of slow, and the negated tests also reject NaN.
  for (int q = 0; q < 4; ++q) {
    float& fast = v[38 + 3 * q];
    float& slow = v[39 + 3 * q];
    float& armed = v[40 + 3 * q];
    ease(fast, Q[static_cast<std::size_t>(q)], h, 0.02f);
    ease(slow, Q[static_cast<std::size_t>(q)], h, 0.4f);
    if (fast <= 1.05f * slow) armed = 1;
    if (quiet || armed < 0.5f || !(fast > 0.003f) || !(fast > 1.35f * slow)) continue;
    armed = 0;
    // The search starts at 3 times the arrival count mod 5, so successive arrivals try perches 0,
    // 3, 1, 4, 2. If all five are full, the jump is spent without a bird.
    const int r = static_cast<int>(std::fmod(3 * v[59], 5.0f));
    for (int j = 0; j < 5; ++j) {
      const int k = (r + j) % 5;
      if (v[9 + 3 * k] >= 0.5f) continue;
      emptySlot(v, k);
      // The quarter is stored as 1 to 4, so 0 still means empty.
      v[9 + 3 * k] = static_cast<float>(1 + q);
      v[59] = std::fmod(v[59] + 1, 1024.0f);
      ++present;
      newest = k;
      break;
    }
  }
  v[2] = static_cast<float>(present);
  // The head follows a bird that arrived this frame, else the bird that has been there the
  // shortest time.
  int watched = newest;
  for (int k = 0; k < 5 && watched < 0; ++k) {
    if (v[9 + 3 * k] < 0.5f || v[10 + 3 * k] >= 1e9f) continue;
    if (watched < 0 || v[10 + 3 * k] < v[10 + 3 * watched]) watched = k;
  }
  // With no bird, the head eases back to straight over 1.2 s and snaps to 0 within 0.001.
  if (watched < 0) {
    v[55] = 0;
    ease(v[3], 0, h, 1.2f);
    if (std::abs(v[3]) < 0.001f) v[3] = 0;
    return;
  }
  v[55] = headTarget(v, watched, framing);
  ease(v[3], v[55], h, 0.2f);
}

void windowSeatLive(float* v, std::uint32_t count, std::span<const float>, std::int32_t, std::span<const float> bands,
                    double phase, bool live, bool, float dt, const Framing& framing) {
  if (usable(v, count, dt)) {
    const std::size_t n = bands.size();
    double S = 0, W = 0;
    for (std::size_t i = 0; i < n; ++i) S += counted(bands[i]), W += static_cast<double>(i) * counted(bands[i]);
    const float mean = n == 0 ? 0.0f : static_cast<float>(S / static_cast<double>(n));
    const bool loud = n > 0 && mean > 0.003f;
    // The centre is the weighted band index over n-1, from 0 to 1: bands (1,1,1) give 0.5 and
    // (0,0,1) give 1. Being loud ensures S is positive; otherwise the last centre is kept.
    const float centre = n >= 2 && loud ? static_cast<float>(W / (S * static_cast<double>(n - 1))) : v[kCentre];
    windowSeatClocks(v, mean, centre, loud, dt, 12);
  }
  windowSeatSwell(v, count, bands, phase, live, dt);
  windowSeatBirds(v, count, bands, phase, live, dt, framing);
}

}  // namespace lum
