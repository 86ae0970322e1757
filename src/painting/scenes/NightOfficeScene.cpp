/*
 * Steps the night office's fifty values once a frame from the sound and draws screen boxes around
 * parts of the office's things. nightOfficeFullLive runs the bands and trace (values 0..36), then
 * the first light (37 and 38), then the second light (39..49). The values carry state from frame
 * to frame, and each step passes them through keptValue before use. The layout is: 0..6 band
 * levels, 7..28 trace places, 29..35 band peaks, 36 trace peak, 41 beat pulse, 42 flash progress,
 * 43 and 44 fast and slow onset counts, 45 flash cooldown, 46 counting time, 47 beat phase, 48
 * beat rate and 49 the last beat.
 */
#include "painting/scenes/NightOfficeScene.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "painting/Framing.h"
#include "painting/ThingPlace.h"
#include "painting/scenes/SceneFunctions.h"

namespace lum {
namespace {

using namespace scenes;

// Indices into framing.things; kGap is the trace place that is never filled and stays 0.
constexpr std::uint32_t kLamp = 1, kDesk = 3, kCalendar = 10, kBell = 11, kPen = 17;
constexpr int kPlaces = 22, kGap = 7;
constexpr float kPi = 3.14159265f;

// NaN, infinite, zero or negative steps make callers return early, so the state is left as it was.
bool positiveStep(float dt) { return std::isfinite(dt) && dt > 0.0f; }

// Silence is an empty span or a mean level at or below 0.003.
bool musicHeard(std::span<const float> bands) { return !bands.empty() && bandMean(bands, 0, bands.size()) > 0.003f; }

// Keeps the part above the floor, so 3.25 gives 0.25 and -0.25 gives 0.75.
float fraction(double x) { return static_cast<float>(x - std::floor(x)); }

// The mean over the channels of sound frame `f`.
float frameMean(std::span<const float> wave, std::size_t channels, std::size_t f) {
  // The caller makes sure channels is at least 1, so this never divides by zero.
  float sum = 0.0f;
  for (std::size_t c = 0; c < channels; ++c) sum += cleanSample(wave[f * channels + c]);
  return sum / static_cast<float>(channels);
}

// The trace starts where the sound, smoothed over a window, first rises through zero, so that the same wave
// draws the same shape frame after frame.
std::size_t traceAnchor(std::span<const float> wave, std::size_t channels, std::size_t frames, std::size_t w) {
  // If the 2w+1 frame window does not fit, the trace starts at frame 0.
  if (2 * w >= frames) return 0;
  float sum = 0.0f;
  for (std::size_t f = 0; f <= 2 * w; ++f) sum += frameMean(wave, channels, f);
  // Only the first half of the frames is searched, so the places (up to about 0.98 of half the
  // frames past the anchor) stay inside the buffer.
  for (std::size_t centre = w + 1; centre < frames - frames / 2 && centre + w < frames; ++centre) {
    const float before = sum;
    // Slides the window one frame: the frame entering is added and the one leaving is dropped.
    sum += frameMean(wave, channels, centre + w) - frameMean(wave, channels, centre - w - 1);
    // An upward zero crossing of the smoothed sum: a sum going from -0.2 to 0.1 at centre 40
    // returns 40.
    if (before < 0.0f && sum >= 0.0f) return centre;
  }
  return 0;
}

// Places 0..6 step evenly, then the run jumps past the gap at 7 for places 8..21. For example m=0
// gives about 0.019, m=6 about 0.300, m=8 about 0.372 and m=21 about 0.981 of the span.
float placeFraction(int m) {
  const float b =
      m <= 6 ? 0.00924f + 0.02296f * static_cast<float>(m) : 0.18256f + 0.02296f * static_cast<float>(m - 8);
  return b / 0.4902801f;
}

void traceWave(float* v, std::span<const float> wave, std::int32_t heard, float dt) {
  const std::size_t channels = static_cast<std::size_t>(std::max(1, heard));
  const std::size_t frames = wave.size() / channels;
  // Zero-filled, so a wave of fewer than 8 frames gives a flat trace.
  std::array<float, kPlaces> places{};
  if (frames >= 8) {
    // With 1024 frames, w=12, so each place averages 25 frames.
    const std::size_t w = std::max<std::size_t>(1, frames / 84);
    const std::size_t anchor = traceAnchor(wave, channels, frames, w);
    const auto half = static_cast<float>(frames / 2 - 1);
    for (int m = 0; m < kPlaces; ++m) {
      if (m == kGap) continue;
      // With 1024 frames, anchor 100 and m=0: 0.0188*511 rounds to 10, so the centre is frame 110.
      const long centre = std::lround(placeFraction(m) * half) + static_cast<long>(anchor);
      const long last = static_cast<long>(frames) - 1;
      // Clamping keeps the window in the buffer, so windows at the edges average fewer frames.
      const long from = std::clamp(centre - static_cast<long>(w), 0L, last);
      const long to = std::clamp(centre + static_cast<long>(w), 0L, last);
      float sum = 0.0f;
      for (long f = from; f <= to; ++f) sum += frameMean(wave, channels, static_cast<std::size_t>(f));
      places[static_cast<std::size_t>(m)] = sum / static_cast<float>(to - from + 1);
    }
  }
  float largest = 0.0f;
  for (float p : places) largest = std::max(largest, std::abs(p));
  // The trace peak jumps to the largest |place| and otherwise decays with a 3 s time constant.
  v[36] = std::max(v[36] * std::exp(-dt / 3.0f), largest);
  if (v[36] < 0.00001f) v[36] = 0.0f;
  for (int m = 0; m < kPlaces; ++m) {
    // The 0.02 floor stops quiet sound from reaching full scale: with a peak of 0.01, a place of
    // 0.01 maps to 0.5.
    v[7 + m] = std::clamp(places[static_cast<std::size_t>(m)] / std::max(0.02f, v[36]), -1.0f, 1.0f);
  }
}

// v[48] is the rate in beats per second. A value of 0 means not started and -1 means waiting for a
// usable measurement. v[47] is the phase this code keeps itself.
void followBeat(float* v, double beat, bool running, float dt) {
  if (!(std::isfinite(beat) && running)) {
    // The phase v[47] is kept, so the pulse resumes from it.
    v[48] = 0.0f, v[41] = 0.0f;
    return;
  }
  const float rate = static_cast<float>((beat - static_cast<double>(v[49])) / dt);
  const float p = fraction(beat);
  if (v[48] <= 0.0f) {
    v[47] = p;
    // From 0 this always goes to -1 first. A later frame adopts the measured rate only if it lies
    // in 0.5..4 beats per second.
    v[48] = v[48] < 0.0f && rate >= 0.5f && rate <= 4.0f ? rate : -1.0f;
  } else {
    // Only measurements within 50% of the current rate count. They are blended in at a share of dt
    // per second.
    if (rate > 0.5f * v[48] && rate < 1.5f * v[48])
      v[48] += (std::clamp(rate, 0.5f, 4.0f) - v[48]) * std::min(1.0f, dt);
    const float step = v[48] * dt;
    const float error = p - (v[47] + step);
    // Wraps the error to the nearest cycle: p=0.02 against a prediction of 0.98 gives -0.96, which
    // becomes 0.04.
    const float k = (error - std::floor(error + 0.5f)) * 1.5f / std::max(0.5f, v[48]);
    // The correction is capped at ±30% of the step, so the phase glides toward the tracker instead
    // of jumping.
    const float next = v[47] + step * (1.0f + std::clamp(k, -0.3f, 0.3f));
    v[47] = next - std::floor(next);
  }
  v[49] = static_cast<float>(beat);
  // 0 at phase 0 and 1, 1 at 0.5; phase 0.25 gives 0.707^0.7 ≈ 0.785.
  v[41] = std::pow(std::sin(kPi * v[47]), 0.7f);
}

void countOnsets(float* v, bool onset, float dt) {
  v[43] *= std::exp(-dt / 0.8f);
  v[44] *= std::exp(-dt / 12.0f);
  // At a steady r onsets per second, v[43] settles near 1.25*0.8*r and v[44] near (1/12)*12*r, so
  // both come to about r. v[43] reacts in about 0.8 s.
  if (onset) v[43] += 1.25f, v[44] += 1.0f / 12.0f;
  v[45] -= dt;
  v[46] += dt;
  if (v[43] < 0.0001f) v[43] = 0.0f;
  if (v[44] < 0.0001f) v[44] = 0.0f;
  v[45] = std::max(v[45], 0.0f);
  v[46] = std::min(v[46], 60.0f);
}

void flash(float* v, bool heard, float dt) {
  if (v[42] > 0.0f) {
    v[42] += dt / 1.6f;
    // When the 1.6 s flash ends, a 3 s cooldown starts.
    if (v[42] >= 1.0f) v[42] = 0.0f, v[45] = 3.0f;
    return;
  }
  // After t seconds from zero, a steady rate r has only built v[44] up to r*(1-exp(-t/12)), so
  // dividing recovers r (at t=12 s the divisor is 0.632).
  const float divisor = 1.0f - std::exp(-v[46] / 12.0f);
  const float rate = divisor > 0.0f ? 2.0f * v[44] / divisor : 0.0f;
  // A burst means the fast count is above 5 and above twice the slow rate, with the light full, no
  // cooldown and at least 4 s counted. Starting the flash at dt/1.6 rather than 0 makes the next
  // frame see it running.
  if (heard && v[39] >= 1.0f && v[45] <= 0.0f && v[46] >= 4.0f && v[43] > 5.0f && v[43] > rate) v[42] = dt / 1.6f;
}

}  // namespace

ScreenBox nightOfficeThing1Box(const Framing& framing, float aspect, float pad) {
  const FramingThing& t = framing.things[kLamp];
  const float c = 0.08f - t.depth / 2;
  // The lamp's box is its full width and height, but only 2 cm deep around z = 0.08 - depth/2.
  return thingScreenBox(framing, kLamp, {-t.width / 2, 0, c - 0.01f}, {t.width / 2, t.height, c + 0.01f}, aspect, pad);
}

ScreenBox nightOfficeThing11Box(const Framing& framing, float aspect, float pad) {
  const FramingThing& t = framing.things[kBell];
  // The box is scaled by the thing's size over fixed sizes, so it follows the bell if the bell is
  // resized.
  const float sx = t.width / 0.152f, sy = t.height / 0.14f, sz = t.depth / 0.216f;
  return thingScreenBox(framing, kBell, {-0.2f * sx, 0, -0.15f * sz}, {0.2f * sx, 0.2f * sy, 0.3f * sz}, aspect, pad);
}

ScreenBox nightOfficeCalendarBox(const Framing& framing, float aspect, float pad) {
  const FramingThing& t = framing.things[kCalendar];
  return thingScreenBox(framing, kCalendar, {-0.44f * t.width, 0.47f * t.height, -t.depth / 2},
                        {0.44f * t.width, 0.89f * t.height, -t.depth / 2 + 0.0025f}, aspect, pad);
}

float nightOfficeCalendarAspect(const Framing& framing) {
  const FramingThing& t = framing.things[kCalendar];
  const auto side = [](float v) { return std::isfinite(v) ? std::max(v, 0.001f) : 0.001f; };
  // Matches the calendar box's 0.88 by 0.42 span. Non-finite or tiny sides become 0.001, so the
  // ratio is always finite.
  return side(0.88f * t.width) / side(0.42f * t.height);
}

ScreenBox nightOfficeDeskBox(const Framing& framing, float aspect, float pad) {
  const FramingThing& pen = framing.things[kPen];
  const float sx = pen.width / 0.137f, sy = pen.height / 0.0128f, sz = pen.depth / 0.016f;
  const ScreenBox first =
      thingScreenBox(framing, kPen, {-0.09f * sx, 0, -0.09f * sz}, {0.09f * sx, 0.09f * sy, 0.09f * sz}, aspect, pad);
  const ScreenBox second = nightOfficeThing11Box(framing, aspect, pad);
  // The bell's box is added only when it is ok.
  return second.ok != 0 ? boxUnion(first, second) : first;
}

ScreenBox nightOfficeLetteringBox(const Framing& framing, float aspect, float pad) {
  const FramingThing& t = framing.things[kDesk];
  const float f = 0.42f * t.height, c = 0.5f * t.height, z = t.depth / 2 + 0.002f;
  return thingScreenBox(framing, kDesk, {-0.38f * t.width, c + 0.44f * f - 0.014f - 0.0127f, z - 0.01f},
                        {0.38f * t.width, c + 0.6f * f + 0.09f + 0.0254f, z + 0.01f}, aspect, pad);
}

void nightOfficeLight(float& light, float& hold, bool heard, float dt, float rise) {
  // Non-finite inputs are recovered as 0 instead of spreading.
  const float level = std::isfinite(light) ? std::clamp(light, 0.0f, 1.0f) : 0.0f;
  const float held = std::isfinite(hold) ? hold : 0.0f;
  if (heard) {
    light = std::min(1.0f, level + dt / rise);
    hold = 0.0f;
    return;
  }
  hold = std::min(2.0f, held + dt);
  // During the 2 s hold a lit light keeps climbing, and after that it falls at the same pace. With
  // rise 0.6 and dt 0.1, each frame moves it 1/6.
  light = level > 0.0f && hold < 2.0f ? std::min(1.0f, level + dt / rise) : std::max(0.0f, level - dt / rise);
  // The hold restarts at 0 once the light is out.
  if (!(light > 0.0f)) hold = 0.0f;
}

void nightOfficeBandsAndTrace(float* v, std::uint32_t count, std::span<const float> wave, std::int32_t channels,
                              std::span<const float> bands, float dt) {
  if (v == nullptr || count < 1 || !positiveStep(dt)) return;
  const std::uint32_t used = std::min<std::uint32_t>(count, 37);
  for (std::uint32_t k = 0; k < used; ++k) v[k] = keptValue(v[k]);
  // With fewer than 37 values the values are only sanitised.
  if (used < 37) return;
  const std::size_t n = bands.size();
  std::array<float, 7> means{};
  if (n >= 7) {
    // Band j goes to group 7j/n, so 14 bands fold in pairs. Fewer than 7 bands leave every group
    // at 0.
    for (std::size_t j = 0; j < n; ++j) means[std::min<std::size_t>(6, 7 * j / n)] += cleanLevel(bands[j]);
    for (float& m : means) m /= static_cast<float>(n) / 7.0f;
  }
  const bool heard = musicHeard(bands);
  for (int g = 0; g < 7; ++g) {
    float& peak = v[29 + g];
    peak = std::max(peak * std::exp(-dt / 12.0f), means[static_cast<std::size_t>(g)]);
    const float r = heard ? std::clamp(means[static_cast<std::size_t>(g)] / std::max(0.003f, peak), 0.0f, 1.0f) : 0.0f;
    // A level jumps up at once and falls at most 1.1 per second.
    v[g] = std::clamp(std::max(v[g] - 1.1f * dt, r), 0.0f, 1.0f);
    if (peak < 0.00001f) peak = 0.0f;
  }
  traceWave(v, wave, channels, dt);
}

void nightOfficeSecondLight(float* v, std::span<const float> bands, double beat, bool beatLive, bool onset, float dt) {
  if (!positiveStep(dt)) return;
  // Values 39 and 40 are cleaned inside nightOfficeLight.
  for (int k = 41; k <= 49; ++k) v[k] = keptValue(v[k]);
  const bool heard = musicHeard(bands);
  nightOfficeLight(v[39], v[40], heard, dt, 0.6f);
  followBeat(v, beat, heard && beatLive, dt);
  countOnsets(v, onset, dt);
  flash(v, heard, dt);
  // With both the light and the flash out, the counters and the beat state are cleared. The next
  // start then needs a fresh rate measurement and 4 s of counting.
  if (v[39] <= 0.0f && v[42] <= 0.0f) std::fill(v + 43, v + 50, 0.0f);
}

void nightOfficeFullLive(float* v, std::uint32_t count, std::span<const float> wave, std::int32_t channels,
                         std::span<const float> bands, double beat, bool beatLive, bool onset, float dt,
                         const Framing&) {
  nightOfficeBandsAndTrace(v, count, wave, channels, bands, dt);
  // Counts between 37 and 49 get the bands and trace only.
  if (v == nullptr || count < 50 || !positiveStep(dt)) return;
  nightOfficeLight(v[37], v[38], musicHeard(bands), dt, 0.9f);
  nightOfficeSecondLight(v, bands, beat, beatLive, onset, dt);
}

}  // namespace lum
