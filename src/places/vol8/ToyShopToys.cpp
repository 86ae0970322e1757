/*
 * Simulates ten clockwork toys and the falling snow for the toy shop painting, and writes up to
 * forty floats per frame for its live fragment. toyshopLive steps toys then snow by the frame dt
 * and writes values from this frame's state. ToyShopToys::step first lets schedule stop or start
 * toys so the number let move approaches allowed; after the first call that is at most one change
 * per new beat. It then follows loudness and eight band levels against decaying peaks and drives
 * strikes, drives, eased spinners, a damped swing and a melody lean. Helpers reduce spectra to
 * eighths and samples to RMS, and toyshopBox unions the present toys' boxes.
 */
#include "places/vol8/ToyShopToys.h"

#include <algorithm>
#include <cmath>

#include "painting/Framing.h"
#include "painting/ThingPlace.h"

namespace lum {

thread_local const ToyShopHeard* toyShopHeard = nullptr;

namespace {

constexpr double kTwoPi = 6.283185307179586;
// Toy 4 is left out of counting, picking and the settling checks.
constexpr int kAlways = 4;
constexpr std::array<int, 4> kSpinners = {3, 5, 7, 9};

// A zero state would stay zero, which is why seed forces picking odd.
std::uint32_t xorshift(std::uint32_t& x) {
  x ^= x << 13;
  x ^= x >> 17;
  x ^= x << 5;
  return x;
}
// Takes the low 24 bits as a fraction in [0, 1).
double unitOf(std::uint32_t x) { return static_cast<double>(x & 0xFFFFFFu) / 16777216.0; }
double fractionOf(double v) { return v - std::floor(v); }
double smooth(double t) { return t * t * (3 - 2 * t); }
bool spinner(int toy) { return toy == 3 || toy == 5 || toy == 7 || toy == 9; }
double wrapAngle(double a) {
  const double r = std::fmod(a, kTwoPi);
  return r < 0 ? r + kTwoPi : r;
}

// Eases toward the target with separate rising and falling time constants. Anything below 0.001,
// negatives included, snaps to 0.
void follow(double& value, double target, double a, double rising, double falling) {
  value += (target - value) * (1 - std::exp(-a / (target > value ? rising : falling)));
  if (value < 0.001) value = 0;
}

void strike(ToyHit& hit, bool struck, double a) {
  // A new strike restarts the attack at the point matching the current value, so a repeat never
  // dips. Struck at 0.5 with a = 0.01, since becomes 0.025 and the value 0.833. After the 0.03 s
  // ramp the value decays with a 0.16 s time constant.
  hit.since = struck ? std::clamp(hit.value, 0.0, 1.0) * 0.03 + a : hit.since + a;
  hit.value = hit.since < 0.03 ? hit.since / 0.03 : std::exp(-(hit.since - 0.03) / 0.16);
  if (hit.value < 0.001) hit.value = 0;
}

struct NominalBox {
  std::array<float, 3> low, high;
  // Compared with the framing thing's height to scale low and high.
  float size;
};
constexpr std::array<NominalBox, 10> kToyBoxes = {{
    {{-0.15f, 0.08f, -0.08f}, {0.15f, 0.33f, 0.2f}, 0.3f},   {{-0.2f, 0.12f, -0.1f}, {0.2f, 0.3f, 0.12f}, 0.36f},
    {{-0.24f, 0, -0.1f}, {0.24f, 0.33f, 0.1f}, 0.3f},        {{-0.12f, 0, -0.12f}, {0.12f, 0.22f, 0.12f}, 0.2f},
    {{-0.21f, 0, -0.21f}, {0.21f, 0.07f, 0.23f}, 0.11f},     {{-0.19f, 0.04f, -0.19f}, {0.19f, 0.46f, 0.21f}, 0.44f},
    {{-0.12f, 0.06f, -0.04f}, {0.03f, 0.18f, 0.06f}, 0.17f}, {{-0.21f, 0.05f, -0.08f}, {0.21f, 0.51f, 0.09f}, 0.5f},
    {{-0.08f, 0.16f, -0.2f}, {0.08f, 0.64f, 0.2f}, 0.46f},   {{-0.04f, 0, 0.1f}, {0.04f, 0.1f, 0.16f}, 0.13f},
}};

}  // namespace

// Averages eight equal runs of bands and drops any leftover tail: 20 bands give runs of 2 and
// ignore the last 4. Fewer than 8 bands give all zeros, and negative or non-finite bands count as
// 0.
std::array<float, 8> bandEighths(std::span<const float> bands) {
  std::array<float, 8> out{};
  const std::size_t run = bands.size() / 8;
  if (run == 0) return out;
  for (std::size_t k = 0; k < 8; ++k) {
    double sum = 0;
    for (std::size_t i = k * run; i < (k + 1) * run; ++i) sum += std::isfinite(bands[i]) ? std::max(0.0f, bands[i]) : 0.0f;
    out[k] = static_cast<float>(sum / static_cast<double>(run));
  }
  return out;
}

float toyShopLoudness(std::span<const float> samples) {
  if (samples.empty()) return 0;
  double sum = 0;
  // Non-finite samples add 0 but still count in the mean.
  for (float s : samples) sum += std::isfinite(s) ? static_cast<double>(s) * s : 0.0;
  return static_cast<float>(std::sqrt(sum / static_cast<double>(samples.size())));
}

void ToyShopToys::seed(std::uint32_t s) {
  std::uint32_t x = s * 0x9E3779B1u + 0x9E3779B9u;
  const double base = unitOf(xorshift(x));
  for (int k = 0; k < 8; ++k) {
    const double u = unitOf(xorshift(x));
    // Spreads the eight wobble phases a quarter turn apart by k % 4, with up to 0.15 turn of
    // jitter. The second four are offset by an eighth turn, and all eight share base.
    wobbles[static_cast<std::size_t>(k)] = kTwoPi * fractionOf(base + (0.6 * u + (k % 4)) / 4 + (k < 4 ? 0.0 : 0.125));
  }
  for (int toy : kSpinners) angles[static_cast<std::size_t>(toy)] = kTwoPi * unitOf(xorshift(x));
  picking = x | 1u;
}

int ToyShopToys::letMoveCount() const {
  int n = 0;
  for (int t = 0; t < kToys; ++t) n += t != kAlways && letMove[static_cast<std::size_t>(t)] ? 1 : 0;
  return n;
}

bool ToyShopToys::atRest(int toy) const {
  const auto t = static_cast<std::size_t>(toy);
  switch (toy) {
    case 0: return hits0[0].value == 0 && hits0[1].value == 0;
    case 1: return hit1.value == 0;
    case 2: return drive2 == 0;
    case 6: return hit6.value == 0;
    case 7: return !eases[t].easing && angles[t] == 0 && swing == 0;
    case 8: return windUp >= 1 && lean == 0;
    // Toys 3, 5 and 9 rest once their ease ends at angle 0. Toy 4 always counts as at rest.
    default: return spinner(toy) ? !eases[t].easing && angles[t] == 0 : true;
  }
}

bool ToyShopToys::settledAsAllowed() const {
  // Settled means the count equals allowed and every held toy has come to rest.
  if (letMoveCount() != allowed) return false;
  for (int t = 0; t < kToys; ++t) {
    if (t != kAlways && !letMove[static_cast<std::size_t>(t)] && !atRest(t)) return false;
  }
  return true;
}

double ToyShopToys::fade(int toy) const {
  const auto t = static_cast<std::size_t>(toy);
  if (letMove[t]) return 1;
  if (!eases[t].easing) return 0;
  // Falls from 1 to 0 by smoothstep over the ease's duration.
  return 1 - smooth(std::clamp(eases[t].elapsed / eases[t].duration, 0.0, 1.0));
}

int ToyShopToys::pick(bool stopping) {
  std::array<int, kToys> candidates{};
  int n = 0;
  for (int t = 0; t < kToys; ++t) {
    if (t == kAlways) continue;
    const bool moving = letMove[static_cast<std::size_t>(t)] != 0;
    // When stopping, the candidates are the moving toys; when starting, only held toys already at
    // rest. It returns -1 when there is none.
    if (stopping ? moving : !moving && atRest(t)) candidates[static_cast<std::size_t>(n++)] = t;
  }
  if (n == 0) return -1;
  return candidates[xorshift(picking) % static_cast<std::uint32_t>(n)];
}

void ToyShopToys::stop(int toy, bool eases) {
  // A -1 from pick does nothing.
  if (toy < 0) return;
  const auto t = static_cast<std::size_t>(toy);
  letMove[t] = 0;
  if (!spinner(toy)) return;
  ToyEase& e = this->eases[t];
  const double angle = angles[t];
  // Without easing, or within 0.0001 of a whole turn, the spinner snaps to 0.
  if (!eases || angle < 0.0001 || kTwoPi - angle < 0.0001) {
    angles[t] = 0;
    e.easing = false;
    return;
  }
  // w is the spinner's last turn per beat, taken from its last step over beatStep.
  double w = steps[t] / beatStep;
  if (!std::isfinite(w) || w < 0) w = 0;
  double distance = kTwoPi - angle;
  const double duration = w == 0 ? 4.0 : std::clamp(2 * distance / w, 1.0, 4.0);
  // Adds up to two more turns while the ease's start speed would exceed three times its mean
  // speed. For angle π and w = 4π, the duration clamps to 1 and the distance grows once to 3π.
  // Start speed is then min(9π, 4π) = 4π.
  for (int more = 0; more < 2 && 3 * distance < w * duration; ++more) distance += kTwoPi;
  e = ToyEase{true, angle, distance, std::min(3 * distance / duration, w), duration, 0};
}

void ToyShopToys::schedule(bool newBeat, double beats) {
  const double bar = std::floor(beats / 4);
  if (!started) {
    started = true;
    while (letMoveCount() > allowed) stop(pick(true), false);
    return;
  }
  if (!newBeat) return;
  // busy means some held toy has not yet come to rest.
  bool busy = false;
  for (int t = 0; t < kToys; ++t) busy = busy || (t != kAlways && !letMove[static_cast<std::size_t>(t)] && !atRest(t));
  const int moving = letMoveCount();
  if (moving > allowed) {
    // Stops one toy per beat while too many move, and cancels any reservation.
    stop(pick(true), true);
    reserved = -1;
    lastChangeBar = bar;
  } else if (moving < allowed) {
    // A start waits until every held toy is at rest.
    if (busy) return;
    int toy = reserved;
    if (toy < 0 || letMove[static_cast<std::size_t>(toy)] || !atRest(toy)) toy = pick(false);
    if (toy >= 0) letMove[static_cast<std::size_t>(toy)] = 1;
    reserved = -1;
  } else if (!busy && std::fmod(std::floor(beats), 4.0) == 0 && bar - lastChangeBar >= 4) {
    reserved = pick(false);
    stop(pick(true), true);
    lastChangeBar = bar;
  }
}

void ToyShopToys::stepSpinners(double a) {
  // Per-frame turns: toy 3 by beat progress and level, 5 by mids, 7 by highs and 9 by level.
  const double turns[kToys] = {0, 0, 0, beatStep * kTwoPi * level * 1.5, 0, a * 0.22 * midMix * kTwoPi, 0,
                               a * 0.12 * highMix * kTwoPi, 0, a * 4 * level * kTwoPi};
  for (int toy : kSpinners) {
    const auto t = static_cast<std::size_t>(toy);
    ToyEase& e = eases[t];
    if (letMove[t]) {
      angles[t] = wrapAngle(angles[t] + turns[t]);
      steps[t] = turns[t];
    } else if (e.easing) {
      const auto curve = [&e](double y) {
        // A cubic Hermite from the start angle that reaches start plus distance, a whole turn,
        // with zero end speed at y = 1.
        return e.startAngle + e.duration * e.startSpeed * (y - 2 * y * y + y * y * y) + e.distance * (3 * y * y - 2 * y * y * y);
      };
      const double y0 = std::clamp(e.elapsed / e.duration, 0.0, 1.0);
      // Easing advances by beats, not seconds, so it stalls when the beat stops.
      e.elapsed += beatStep;
      const double y = std::clamp(e.elapsed / e.duration, 0.0, 1.0);
      steps[t] = curve(y) - curve(y0);
      angles[t] = y >= 1 ? 0.0 : wrapAngle(curve(y));
      if (y >= 1) e.easing = false;
    } else {
      steps[t] = 0;
    }
  }
}

void ToyShopToys::stepSwing(double a) {
  const bool moves = letMove[7] != 0;
  const double rate = moves ? highMix * kTwoPi * 0.12 : 0.0;
  const double drive = moves ? (rate - previousRate7) / a : 0.0;
  previousRate7 = rate;
  // Integrates a damped spring in substeps of at most 1/240 s: a = 0.25 gives 60 substeps.
  const int n = static_cast<int>(std::ceil(a * 240));
  const double h = a / n;
  for (int i = 0; i < n; ++i) {
    swingVelocity += h * (-0.6 * drive - 81 * swing - 2.2 * swingVelocity);
    swing += swingVelocity * h;
  }
  const double clamped = std::clamp(swing, -0.6, 0.6);
  // Tiny residual motion snaps to rest, and the swing is clamped to ±0.6.
  if (clamped == swing && std::abs(swing) < 0.0001 && std::abs(swingVelocity) < 0.001) swing = swingVelocity = 0;
  swing = clamped;
  // Once toy 7 is held and fully faded, its swing is cleared.
  if (!moves && fade(7) == 0) swing = swingVelocity = 0;
}

void ToyShopToys::stepMelody(const ToyShopHeard& heard, double a, bool silent) {
  const bool moves = letMove[8] != 0;
  const bool counts = heard.melody && std::isfinite(heard.note) && !silent;
  if (counts) melodyCentre += (heard.note - melodyCentre) * (1 - std::exp(-a / 4));
  // A note 7 above the slowly moving centre leans fully, to 1.05.
  const double target = moves && counts ? std::clamp((heard.note - melodyCentre) / 7, -1.0, 1.0) * 1.05 : 0.0;
  const double falling = moves ? 0.6 : 0.3;
  lean += (target - lean) * (1 - std::exp(-a / (std::abs(target) > std::abs(lean) ? 0.25 : falling)));
  if (std::abs(lean) < 0.001) lean = 0;
  // A section rewinds toy 8, and windUp refills at 0.5 per beat, so over two beats.
  if (heard.section && moves && !silent) windUp = 0;
  windUp = std::min(1.0, windUp + 0.5 * beatStep);
}

void ToyShopToys::step(const ToyShopHeard& heard, double dt) {
  if (!(std::isfinite(dt) && dt > 0)) return;
  const double a = std::min(dt, 0.25);
  // Non-finite beats reuse the last value, so newBeat stays false.
  const double beats = std::isfinite(heard.beats) ? heard.beats : lastBeats;
  // The first finite beat after start never counts as new.
  const bool newBeat = beatSeen && std::floor(beats) > std::floor(lastBeats);
  // schedule runs before beatStep and lastBeats are updated.
  schedule(newBeat, beats);
  beatStep = beatSeen ? std::clamp(beats - lastBeats, 0.0, 2.0) : 0.0;
  lastBeats = beats;
  beatSeen = beatSeen || std::isfinite(heard.beats);
  const double l = std::isfinite(heard.loudness) && heard.loudness > 0 ? heard.loudness : 0.0;
  levelPeak = std::max({l, levelPeak * std::exp(-a / 8), 0.0001});
  // Silent means the loudness is below 0.001 or below 6% of its decaying peak.
  const bool silent = heard.loudness < 0.001f || l / levelPeak < 0.06;
  follow(level, silent ? 0.0 : std::clamp(l / levelPeak, 0.0, 1.0), a, 0.04, 0.3);
  for (std::size_t k = 0; k < 8; ++k) {
    const double b = std::isfinite(heard.eighths[k]) && heard.eighths[k] > 0 ? heard.eighths[k] : 0.0;
    bandPeaks[k] = std::max({b, bandPeaks[k] * std::exp(-a / 8), 0.0001});
    follow(bands[k], silent ? 0.0 : std::clamp(b / bandPeaks[k], 0.0, 1.0), a, 0.04, 0.3);
  }
  midMix = (bands[2] + bands[3] + bands[4] + bands[5]) / 4;
  highMix = (bands[6] + bands[7]) / 2;
  // Toy 0 alternates its two hits on successive beats.
  const bool hit0 = newBeat && !silent && letMove[0];
  strike(hits0[0], hit0 && !toggle0, a);
  strike(hits0[1], hit0 && toggle0, a);
  if (hit0) toggle0 = !toggle0;
  strike(hit1, heard.midOnset && !silent && letMove[1], a);
  strike(hit6, (heard.highOnset || heard.onset) && !silent && letMove[6], a);
  const double drive = letMove[2] ? (bands[0] + bands[1]) / 2 : 0.0;
  // Toy 2's drive rises with a 1 s time constant and, once held, falls with 0.3 s.
  drive2 += (drive - drive2) * (1 - std::exp(-a / (letMove[2] || drive > drive2 ? 1.0 : 0.3)));
  if (drive2 < 0.001) drive2 = 0;
  stepSpinners(a);
  for (std::size_t k = 0; k < 8; ++k) wobbles[k] = wrapAngle(wobbles[k] + a * bands[k] * kTwoPi * 0.3);
  stepSwing(a);
  stepMelody(heard, a, silent);
  double mean = 0;
  for (double b : bands) mean += b / 8;
  const double act[kToys] = {std::max(hits0[0].value, hits0[1].value), hit1.value, (bands[0] + bands[1]) / 2,
                             beatStep > 0 ? level : 0.0, mean, midMix, hit6.value, highMix,
                             std::max(windUp < 1 ? 1.0 : 0.0, std::min(1.0, std::abs(lean) / 1.05)), level};
  // Held toys report 0 activity.
  for (int t = 0; t < kToys; ++t) activity[static_cast<std::size_t>(t)] = letMove[static_cast<std::size_t>(t)] ? act[t] : 0.0;
}

void ToyShopToys::writeValues(const ToyShopHeard& heard, float* values, std::uint32_t count) const {
  const ToyShopSnow& snow = *heard.snow;
  const double beats = std::isfinite(heard.beats) ? heard.beats : lastBeats;
  // While winding up, toy 8 adds a smoothstepped full turn to its lean.
  const double turn8 = lean + (windUp < 1 ? smooth(windUp) * kTwoPi : 0.0);
  std::array<double, 40> v = {hits0[0].value,
                              hits0[1].value,
                              hit1.value,
                              drive2 * 0.3 * std::sin(kTwoPi * beats / 4),
                              angles[3],
                              0.08 * fade(3) * level * std::sin(kTwoPi * beats / 8),
                              std::min(steps[3], 3.0),
                              angles[5],
                              midMix * fade(5) * (0.5 + 0.5 * std::sin(kTwoPi * beats)),
                              hit6.value,
                              angles[7],
                              swing * fade(7),
                              turn8,
                              angles[9],
                              std::min(steps[9], 3.0)};
  for (std::size_t k = 0; k < 8; ++k) v[15 + k] = wobbles[k], v[23 + k] = bands[k];
  v[31] = snow.fallClock, v[32] = snow.drift, v[33] = snow.level, v[34] = snow.tilt;
  // The variant is clamped to 1..4095.
  v[35] = std::clamp<std::uint32_t>(heard.variant, 1, 4095);
  v[36] = snow.spans.currentStart, v[37] = snow.spans.currentEnd;
  v[38] = snow.spans.previousStart, v[39] = snow.spans.previousEnd;
  // Writes at most count values, up to 40, and non-finite values go out as 0.
  for (std::uint32_t k = 0; k < std::min<std::uint32_t>(count, 40); ++k) {
    values[k] = std::isfinite(v[k]) ? static_cast<float>(v[k]) : 0.0f;
  }
}

void ToyShopSnow::step(const ToyShopHeard& heard, double dt) {
  if (!(std::isfinite(dt) && dt > 0)) return;
  const auto r = static_cast<float>(std::min(dt, 0.25));
  const auto counted = [](float v) { return std::isfinite(v) && v > 0 ? v : 0.0f; };
  const float loud = counted(heard.loudness);
  const float mids = counted((heard.eighths[2] + heard.eighths[3] + heard.eighths[4] + heard.eighths[5]) / 4);
  const float highs = counted((heard.eighths[6] + heard.eighths[7]) / 2);
  const float decay = std::exp(-r / 8);
  loudPeak = std::max({loud, loudPeak * decay, 0.0001f});
  midsPeak = std::max({mids, midsPeak * decay, 0.0001f});
  highsPeak = std::max({highs, highsPeak * decay, 0.0001f});
  const auto toward = [r](float& x, float target, float rising, float falling) {
    x += (target - x) * (1 - std::exp(-r / (target > x ? rising : falling)));
  };
  bool sounding = false;
  // Silence shorter than 0.5 s still counts as sounding.
  if (loud > 0.001f) {
    silence = 0;
    toward(level, std::clamp(loud / loudPeak, 0.0f, 1.0f), 1.5f, 3.0f);
    sounding = true;
  } else {
    silence = std::min(10000.0f, silence + r);
    sounding = silence < 0.5f;
  }
  toward(midsFollow, std::clamp(mids / midsPeak, 0.0f, 1.0f), 0.4f, 2.5f);
  toward(highsFollow, std::clamp(highs / highsPeak, 0.0f, 1.0f), 0.4f, 2.5f);
  // A positive tilt means mids lead highs.
  tilt = std::clamp(midsFollow - highsFollow, -1.0f, 1.0f);
  if (sounding) {
    // The fall speed spans 0.033 at level 0 to 0.55 at level 1.
    fallSpeed = (0.06f + 0.94f * level) * 0.55f;
    if (!std::isfinite(fallSpeed)) fallSpeed = 0.15f;
  } else {
    fallSpeed += (std::max(fallSpeed, 0.15f) - fallSpeed) * (1 - std::exp(-r));
  }
  if (spans.step(sounding, fallClock, 64, 2)) {
    fallClock = std::fmod(fallClock + r * fallSpeed, 64.0f);
    // Adding 64 keeps fmod's result non-negative when the tilt is negative.
    drift = std::fmod(drift + r * tilt * 0.6f * fallSpeed + 64, 64.0f);
  }
}

int toysOffBakedPose(std::span<const float> values) {
  // Nine pose groups of value indices. Indices 6 and 14, the spinners' steps, are not checked.
  constexpr std::array<std::array<int, 2>, 9> kPoses = {
      {{0, 1}, {2, 2}, {3, 3}, {4, 5}, {7, 8}, {9, 9}, {10, 11}, {12, 12}, {13, 13}}};
  int off = 0;
  for (const auto& pose : kPoses) {
    bool moved = false;
    // A group counts as moved if any of its values exceeds 0.0001 in size, and indices beyond the
    // span are skipped.
    for (int k = pose[0]; k <= pose[1] && static_cast<std::size_t>(k) < values.size(); ++k) {
      moved = moved || std::abs(values[static_cast<std::size_t>(k)]) > 0.0001f;
    }
    off += moved ? 1 : 0;
  }
  return off;
}

void toyshopLive(float* values, std::uint32_t count, std::span<const float>, float dt, const Framing&) {
  const ToyShopHeard* heard = toyShopHeard;
  if (values == nullptr || heard == nullptr || heard->toys == nullptr || heard->snow == nullptr) return;
  heard->ran = true;
  const double step = std::isfinite(dt) ? dt : 0.0;
  // Toys step, then snow, and only then are values written, so the output shows this frame.
  heard->toys->step(*heard, step);
  heard->snow->step(*heard, step);
  heard->toys->writeValues(*heard, values, count);
}

ScreenBox toyshopBox(const Framing& framing, float aspect, float pad) {
  ScreenBox out;
  for (std::uint32_t toy = 0; toy < kToyBoxes.size(); ++toy) {
    // Toy k is framing thing k + 2, and things that are not present are skipped.
    const std::uint32_t thing = toy + 2;
    const FramingThing& t = framing.things[thing];
    if (!t.present) continue;
    const NominalBox& box = kToyBoxes[toy];
    // Scales the nominal box by the thing's height over its size, or by 1 when the height is not
    // positive.
    const float f = t.height > 0 ? t.height / box.size : 1.0f;
    const std::array<float, 3> low = {box.low[0] * f, box.low[1] * f, box.low[2] * f};
    const std::array<float, 3> high = {box.high[0] * f, box.high[1] * f, box.high[2] * f};
    out = festiveUnion(out, thingScreenBox(framing, thing, low, high, aspect, pad));
  }
  return out;
}

}  // namespace lum
