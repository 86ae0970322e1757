/*
 * Small pieces the festive paintings share: a two-slot memory of silences on a wrapping clock that
 * decides whether an animation clock may advance, reductions of the hearing's samples and bands, a
 * seed-to-variant hash, a local-calendar countdown, and builders that fill the engine's rows with
 * the festive settings. Only HeldSpans keeps state between calls, in its four stamps, and it must
 * be stepped once per frame.
 */
#include "places/vol8/FestiveFrame.h"

#include <algorithm>
#include <cmath>
#include <ctime>

namespace lum {
namespace {

bool open(float start, float end) { return start > 0 && end <= 0; }
bool closed(float start, float end) { return start > 0 && end > 0; }

// Clock units since a stamp, seen across the clock's wrap.
float ageOf(float stamp, float clock, float period) {
  const float u = clock - (stamp - 1.0f);
  return u < -period / 2 ? u + period : std::max(0.0f, u);
}

// Days since 1 January 1970 of a proleptic Gregorian date.
std::int64_t dayNumber(std::int64_t year, int month, int day) {
  year -= month <= 2 ? 1 : 0;
  const std::int64_t era = (year >= 0 ? year : year - 399) / 400;
  const std::int64_t yoe = year - era * 400;
  const std::int64_t doy = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

}  // namespace

bool HeldSpans::step(bool sounding, float clock, float period, float limit) {
  // A clock that is not finite stops the clock and leaves the stamps alone; stamps that are not
  // finite are reset to none.
  if (!std::isfinite(clock)) return false;
  for (float* v : {&currentStart, &currentEnd, &previousStart, &previousEnd}) {
    if (!std::isfinite(*v)) *v = 0;
  }
  bool answered = false;
  if (sounding) {
    if (open(currentStart, currentEnd)) currentEnd = clock + 1;
    answered = true;
  } else if (!open(currentStart, currentEnd)) {
    if (previousStart <= 0) {
      previousStart = currentStart, previousEnd = currentEnd;
      currentStart = clock + 1, currentEnd = 0;
    } else {
      answered = true;
    }
  }
  // Spans whose end is `limit` or more behind are forgotten, the older first. Whatever is left in
  // previous then moves into current, so current is empty only when both slots are.
  if (closed(previousStart, previousEnd) && ageOf(previousEnd, clock, period) >= limit) {
    previousStart = previousEnd = 0;
  }
  if (closed(currentStart, currentEnd) && ageOf(currentEnd, clock, period) >= limit) {
    currentStart = previousStart, currentEnd = previousEnd;
    previousStart = previousEnd = 0;
  }
  if (currentStart <= 0 && previousStart > 0) {
    currentStart = previousStart, currentEnd = previousEnd;
    previousStart = previousEnd = 0;
  }
  if (answered) return true;
  // Otherwise the clock coasts only while the ongoing silence is younger than `limit`.
  return open(currentStart, currentEnd) && ageOf(currentStart, clock, period) < limit;
}

float festiveLoudness(std::span<const float> samples) {
  double sum = 0;
  std::size_t finite = 0;
  for (float s : samples) {
    if (!std::isfinite(s)) continue;
    sum += static_cast<double>(s) * s;
    ++finite;
  }
  return finite == 0 ? 0.0f : static_cast<float>(std::sqrt(sum / static_cast<double>(finite)));
}

std::int32_t festiveVariant(std::uint32_t seed) {
  const std::uint32_t top = (seed * 0x9E3779B1u) >> 20;
  return top == 4095 ? 1 : static_cast<std::int32_t>(top) + 1;
}

std::int32_t daysToChristmas(double clock) {
  // A negative, non-finite or very large clock, or a failed local-time conversion, gives 0 rather
  // than a date.
  if (!std::isfinite(clock) || clock < 0 || clock > 4e10) return 0;
  const auto seconds = static_cast<std::time_t>(clock);
  std::tm local{};
  if (localtime_r(&seconds, &local) == nullptr) return 0;
  const std::int64_t year = local.tm_year + 1900;
  const std::int64_t today = dayNumber(year, local.tm_mon + 1, local.tm_mday);
  std::int64_t christmas = dayNumber(year, 12, 25);
  // Once 25 December has passed, the count runs to next year's: 26 December gives 364, or 365 when
  // a 29 February lies between.
  if (christmas < today) christmas = dayNumber(year + 1, 12, 25);
  return static_cast<std::int32_t>(christmas - today);
}

BandThirds bandThirds(std::span<const float> bands, bool equalParts) {
  BandThirds out;
  const std::size_t n = bands.size();
  if (n < 3) return out;
  // With n = 8 and t = 2, equal parts give bounds 0, 2, 4, 8; otherwise second = 16 / 3 = 5,
  // giving 0, 2, 5, 8. Any remainder lands in the high part.
  const std::size_t t = n / 3, second = equalParts ? 2 * t : 2 * n / 3;
  const std::size_t bounds[4] = {0, t, second, n};
  float* parts[3] = {&out.low, &out.mid, &out.high};
  for (std::size_t p = 0; p < 3; ++p) {
    double sum = 0;
    std::size_t finite = 0;
    for (std::size_t k = bounds[p]; k < bounds[p + 1]; ++k) {
      if (!std::isfinite(bands[k])) continue;
      sum += std::max(0.0f, bands[k]);
      ++finite;
    }
    *parts[p] = finite == 0 ? 0.0f : static_cast<float>(sum / static_cast<double>(finite));
  }
  return out;
}

ScreenBox festiveUnion(const ScreenBox& a, const ScreenBox& b) {
  if (!a.ok) return b;
  if (!b.ok) return a;
  return {1, std::min(a.x0, b.x0), std::min(a.y0, b.y0), std::max(a.x1, b.x1), std::max(a.y1, b.y1)};
}

bool liveThingsHeard(bool ran, bool paused, bool before) { return ran || (paused && before); }

PaintingDescription& festiveDescription(PaintingDescription& out, const char* slug, const FramingRow* framing,
                                        const LiveThingRow* const* rows, std::uint64_t rowCount,
                                        PlaceAssetList models) {
  // The engine's description is filled first, so the festive settings below override its fields.
  paintingDescription(out, slug);
  out.framingRow = framing;
  out.liveThingRows = rows;
  out.liveThingRowCount = rowCount;
  out.shipped = true;
  out.raysAtMost = 256;
  out.dropsSettledFilms = true;
  out.assets = models;
  return out;
}

PaintedThingHook paintedHook(std::int32_t thing, ThingBoxFunction box, const char* fragment, PhaseFunction aspect,
                             PaintedValues values) {
  PaintedThingHook h;
  h.thing = thing, h.kind = 1, h.levels = 1, h.box = box, h.fragment = fragment, h.phase = aspect;
  h.valueIndex = values.turn, h.phaseSource = values.told, h.pairIndex = values.pair;
  return h;
}

FramingRow festiveFramingRow(const char* slug, std::int32_t groups) {
  FramingRow row;
  row.name = slug;
  row.groupCount = groups;
  // Only the first lamp group gets a kind and values; the others keep their defaults.
  row.groups[0].kind = 1, row.groups[0].a = 0.8f, row.groups[0].b = 1.25f, row.groups[0].c = 1.0f;
  return row;
}

LiveThingRow festiveRow(const char* slug, std::uint32_t thing, std::uint32_t values, const char* fragment,
                        ThingBoxFunction box, std::int32_t fragmentValues) {
  LiveThingRow row;
  row.name = slug, row.thing = thing, row.valueCount = values, row.fragment = fragment;
  row.box = row.reachBox = box;
  row.alwaysAwake = true;
  row.drawnUngathered = true;
  row.keepCount = fragmentValues;
  return row;
}

}  // namespace lum
