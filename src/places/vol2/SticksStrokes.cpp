/*
 * Turns the world's stick views into the block header and stroke list the stick shaders read each
 * frame. build advances the flight first, because the depths read the distance travelled and the
 * carry reads the flight step. It then makes this frame's records and places and pushes last
 * frame's records outward by the same flight step. Each stick asks for segments, the total is
 * trimmed to the budget, and one stroke a stick is listed, followed by the smears between each
 * stick's last record and its new one. This frame's records then become the previous ones, usable
 * next frame only if this frame was not paused.
 */
#include "places/vol2/SticksStrokes.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace lum {
namespace {

// Depths run over a span of 60 above the nearest depth of 4, so from 4 to 64.
constexpr double kDepthSpan = 60;
constexpr float kNearest = 4;
constexpr float kFlightLoudness = 4;
constexpr float kFlightSeconds = 1.5f;
constexpr float kHueSeconds = 45;
constexpr float kHueStep = 0.37f;
constexpr float kLightness = 0.8f;
constexpr float kChroma = 0.16f;
constexpr int kFewestSegments = 4;
constexpr float kSegmentsAUnit = 16;
constexpr float kSmearWeight = 4;

// Hermite smoothstep of v clamped to [0, 1]: 0 at 0, 0.5 at 0.5, 1 at 1 and beyond.
float smooth(float v) {
  const float c = std::clamp(v, 0.0f, 1.0f);
  return c * c * (3 - 2 * c);
}

// The unsigned angle between the two axes, in [0, π], from atan2 of their cross and dot products.
float turnBetween(const StickStroke& a, const StickStroke& b) {
  const float cross = a.axisX * b.axisY - a.axisY * b.axisX;
  const float dot = a.axisX * b.axisX + a.axisY * b.axisY;
  return std::fabs(std::atan2(cross, dot));
}

float mix(float a, float b, float u) { return a + u * (b - a); }

// Position, axis, bends and length go from a to b with u; colour and sweep are b's. The mixed axis
// is renormalised, but b's axis is kept where the two nearly cancel, e.g. opposite axes at u =
// 0.5.
StickStroke blend(const StickStroke& a, const StickStroke& b, float u) {
  StickStroke s = b;
  s.x = mix(a.x, b.x, u);
  s.y = mix(a.y, b.y, u);
  const float ax = mix(a.axisX, b.axisX, u);
  const float ay = mix(a.axisY, b.axisY, u);
  const float length = std::hypot(ax, ay);
  if (length > 0.0001f) {
    s.axisX = ax / length;
    s.axisY = ay / length;
  }
  s.bendMiddle = mix(a.bendMiddle, b.bendMiddle, u);
  s.bendEast = mix(a.bendEast, b.bendEast, u);
  s.bendWest = mix(a.bendWest, b.bendWest, u);
  s.halfLength = mix(a.halfLength, b.halfLength, u);
  return s;
}

// Scales only the colour, so a smeared stick's brightness is shared among its strokes.
StickStroke weighted(StickStroke s, float weight) {
  s.red *= weight;
  s.green *= weight;
  s.blue *= weight;
  return s;
}

}  // namespace

// A stick sits half a share into its even share of the span, less the distance travelled, wrapped
// into [0, 60). Index 0 of 24 with nothing travelled gives 60 × 0.5 / 24 = 1.25, so depth 5.25. A
// count below 2 uses a spacing of 1.
float stickDepth(int index, int count, double travelled) {
  const double spacing = count < 2 ? 1.0 : double(count);
  double d = std::fmod(kDepthSpan * (index + 0.5) / spacing - travelled, kDepthSpan);
  if (d < 0) d += kDepthSpan;
  return float(d) + kNearest;
}

// The hue angle turns once every 45 s and a further 0.37 turn for each index; negative channels,
// where the Oklab colour falls outside sRGB, are clipped to 0.
LinearRgb stickColour(float totalSeconds, int index) {
  const float hue = 2 * std::numbers::pi_v<float> * (totalSeconds / kHueSeconds + kHueStep * float(index));
  const LinearRgb c = oklabToLinearSrgb(kLightness, kChroma * std::cos(hue), kChroma * std::sin(hue));
  return {std::max(c.red, 0.0f), std::max(c.green, 0.0f), std::max(c.blue, 0.0f)};
}

// Three ramps multiplied: in over the 2.4 units past depth 4, in over a twelfth of the room's
// shorter side from the nearest edge, and out over the 9 units before depth 64. A stick at depth 4
// or on an edge gets 0.
float stickFade(float z, float x, float y, float roomWidth) {
  const float edge = std::min({x, roomWidth - x, y, kRoomHeight - y});
  return smooth((z - kNearest) / 2.4f) * smooth(edge / (std::min(kRoomHeight, roomWidth) / 12)) *
         smooth((64 - z) / 9);
}

StickSegments stickSegments(const StickStroke& before, const StickPlace& placeBefore, const StickStroke& now,
                            const StickPlace& placeNow, float roomWidth) {
  // A wrap shows as a move of over half the room, a return to the far end as a depth grown by more
  // than 1; either asks one segment and no sweep, so no smear crosses the picture.
  const bool jumped = std::fabs(placeNow.x - placeBefore.x) > roomWidth / 2 ||
                      std::fabs(placeNow.y - placeBefore.y) > kRoomHeight / 2 || placeNow.z > placeBefore.z + 1;
  if (jumped) return {1, 0};
  const float turn = turnBetween(before, now);
  // Motion is the centre's travel plus the arc swept by the stick's end as it turns. At 16
  // segments a unit, clamped to [4, 84], a motion of 0.5 asks 8 segments, and no motion asks 4.
  const float motion = std::hypot(now.x - before.x, now.y - before.y) + turn * now.halfLength;
  const int count = motion > 0 ? std::clamp(int(std::ceil(kSegmentsAUnit * motion)), kFewestSegments, kStrokesADraw)
                               : kFewestSegments;
  // The part of the centre's travel across the stick's axis, plus the end's arc.
  const float sweep =
      std::fabs((now.y - before.y) * now.axisX - (now.x - before.x) * now.axisY) + turn * now.halfLength;
  return {count, sweep};
}

void budgetSegments(std::span<int> segments) {
  long total = 0;
  for (const int n : segments) total += n;
  if (total <= kStrokeBudget || segments.empty()) return;
  const long sticks = long(segments.size());
  // The floor is an even share of the budget, at most 4 and at least 1: for 24 sticks, min(42, 4)
  // = 4.
  long floor = std::min(kStrokeBudget / sticks, long(kFewestSegments));
  if (floor < 2) floor = 1;
  long excess = 0;
  for (const int n : segments) excess += std::max(0L, n - floor);
  // Each stick keeps up to the floor, and the budget left above floor × sticks is shared in
  // proportion to each stick's excess, rounded down, so the total stays within the budget. 24
  // sticks at a floor of 4 leave 912 to share.
  const long spare = std::max(0L, kStrokeBudget - floor * sticks);
  for (int& n : segments) {
    const long over = std::max(0L, n - floor);
    n = int(std::min(long(n), floor) + (excess > 0 ? over * spare / excess : 0));
  }
}

void SticksDrawing::build(std::span<const StickView> sticks, const SticksFrame& frame) {
  // Views past the stick slots are ignored.
  const int count = int(std::min(sticks.size(), std::size_t(kStickSlots)));
  block_ = {};
  block_.halfLength = kStickHalfLength;
  block_.roomWidth = frame.roomWidth;
  block_.roomHeight = kRoomHeight;
  block_.frameTime = frame.t * 0.01f;
  block_.fade = std::exp(-frame.t);
  advanceFlight(frame);
  block_.history = frame.history ? 1 : 0;
  makeRecords(sticks.first(std::size_t(count)), frame);
  carryPrevious(frame.roomWidth);
  for (int i = 0; i < count; ++i) {
    const std::size_t k = std::size_t(i);
    // A stick with no usable previous record, or not known this frame, asks one segment and no
    // sweep.
    StickSegments asked{1, 0};
    if (previousValid_ && sticks[k].known) {
      asked = stickSegments(previous_[k], previousPlaces_[k], records_[k], places_[k], frame.roomWidth);
    }
    segments_[k] = asked.count;
    records_[k].sweep = asked.sweep;
  }
  budgetSegments(std::span<int>(segments_.data(), std::size_t(count)));
  for (int i = 0; i < count; ++i) {
    const std::size_t k = std::size_t(i);
    // After the budget has fixed the count, the sweep becomes the sweep of one segment; every
    // count is at least 1.
    records_[k].sweep = records_[k].sweep > 0 ? records_[k].sweep / float(segments_[k]) : 0;
  }
  listStrokes(count);
  previous_ = records_;
  previousPlaces_ = places_;
  // A paused frame keeps its records as the previous ones but marks them unusable, so the first
  // frame after a pause draws no smear.
  previousValid_ = !frame.paused;
  // The header carries the count of only the first run of up to 84 strokes.
  block_.strokeCount = float(fillRun(block_, 0));
}

void SticksDrawing::advanceFlight(const SticksFrame& frame) {
  // Flight speed eases toward 4 × loudness with a 1.5 s time constant, and distance grows only
  // while time moves. The flight step is this frame's fractional outward growth, 0 while paused.
  if (frame.t > 0) {
    const float target = kFlightLoudness * std::clamp(frame.loudness, 0.0f, 1.0f);
    flightSpeed_ = target + (flightSpeed_ - target) * std::exp(-frame.t / kFlightSeconds);
    travelled_ += double(flightSpeed_) * frame.flight * frame.t;
  }
  block_.flightStep = frame.t * std::max(0.0f, flightSpeed_ * frame.flight) / 10;
}

void SticksDrawing::makeRecords(std::span<const StickView> sticks, const SticksFrame& frame) {
  records_ = {};
  places_ = {};
  const float w = frame.roomWidth;
  for (std::size_t i = 0; i < sticks.size(); ++i) {
    const StickView& v = sticks[i];
    if (!v.known) continue;
    const float z = stickDepth(int(i), int(sticks.size()), travelled_);
    // A perspective scale, 1 at depth 10: nearer sticks are larger and spread further from the
    // centre (w/2, 5), the spread multiplying the offset.
    const float s = 10 / std::max(0.001f, z);
    const LinearRgb colour = stickColour(frame.totalSeconds, int(i));
    const float fade = stickFade(z, v.x, v.y, w);
    StickStroke& r = records_[i];
    r.x = w / 2 + frame.spread * s * (v.x - w / 2);
    r.y = 5 + frame.spread * s * (v.y - 5);
    r.axisX = v.axisX;
    r.axisY = v.axisY;
    r.bendMiddle = v.bends[0] * s;
    r.bendEast = v.bends[1] * s;
    r.bendWest = v.bends[2] * s;
    r.red = colour.red * fade;
    r.green = colour.green * fade;
    r.blue = colour.blue * fade;
    r.halfLength = kStickHalfLength * s;
    places_[i] = {v.x, v.y, z};
  }
}

void SticksDrawing::carryPrevious(float roomWidth) {
  // Scaling about the same centre by 1 + flightStep moves last frame's strokes outward as the
  // flight did, so each smear starts where the old stroke would appear now.
  const float k = 1 + block_.flightStep;
  for (StickStroke& p : previous_) {
    p.x = roomWidth / 2 + k * (p.x - roomWidth / 2);
    p.y = 5 + k * (p.y - 5);
    p.bendMiddle *= k;
    p.bendEast *= k;
    p.bendWest *= k;
    p.halfLength *= k;
  }
}

void SticksDrawing::listStrokes(int count) {
  strokeCount_ = 0;
  for (int i = 0; i < count; ++i) {
    const int n = segments_[std::size_t(i)];
    // The first strokes are the sticks' current records, one each. A stick drawn in n ≥ 2 segments
    // weighs 4/n on each of its n strokes, so together they carry 4.
    strokes_[strokeCount_++] = weighted(records_[std::size_t(i)], n < 2 ? 1 : kSmearWeight / float(n));
  }
  for (int i = 0; i < count; ++i) {
    if (segments_[std::size_t(i)] >= 2) listSmear(i, segments_[std::size_t(i)]);
  }
}

void SticksDrawing::listSmear(int index, int segments) {
  const StickStroke& before = previous_[std::size_t(index)];
  const StickStroke& now = records_[std::size_t(index)];
  const float weight = kSmearWeight / float(segments);
  // The blends at j/segments for j from 1 to segments − 1 fill the gap between the old and new
  // records; listing stops once the stroke array is full.
  for (int j = 1; j < segments && strokeCount_ < strokes_.size(); ++j) {
    strokes_[strokeCount_++] = weighted(blend(before, now, float(j) / float(segments)), weight);
  }
}

int SticksDrawing::fillRun(SticksUniforms& run, std::size_t first) const {
  // Clears the records area so a short run leaves no strokes from an earlier run; a first at or
  // past the end copies none.
  run.strokes = {};
  const std::size_t end = std::min(strokeCount_, first + std::size_t(kStrokesADraw));
  const std::size_t length = end > first ? end - first : 0;
  std::copy_n(strokes_.begin() + std::ptrdiff_t(first), length, run.strokes.begin());
  run.strokeCount = float(length);
  return int(length);
}

}  // namespace lum
