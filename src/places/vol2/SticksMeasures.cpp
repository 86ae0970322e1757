/*
 * Gathers per-stick diagnostics each frame and formats them as a text table. measureStick passes
 * one frame through the edge gaps, pinned time, visited cells, height thirds, direction bins,
 * turning and edge arrivals. Every time is weighted by the frame's length, so the shares divide by
 * seconds. sticksMeasuresTable writes a row for each stick with time, with a direction entropy, a
 * bias, a hit balance and percentages, and then the thrusters' shares.
 */
#include "places/vol2/SticksMeasures.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>

#include "places/vol2/SticksArithmetic.h"

namespace lum {
namespace {

// A stick is pinned when within 0.15 of an edge and slower than 0.5 in both speed and spin.
constexpr float kPinnedGap = 0.15f;
constexpr float kPinnedSpeed = 0.5f;
constexpr float kDiskTurns = 1.5f;
// An edge arrival is counted below 0.06 and re-armed only beyond 0.3.
constexpr float kHitGap = 0.06f;
constexpr float kLeaveGap = 0.3f;
// This is ln 36, the largest entropy of 36 direction bins, so the spread comes out between 0 and
// 1.
constexpr double kLnBins = 3.58351893845611;
constexpr float kTurn = 6.2831853f;

struct EdgeGaps {
  // The large starts let the first point's gaps replace them.
  float north = 1e9f;
  float east = 1e9f;
  float south = 1e9f;
  float west = 1e9f;
};

EdgeGaps edgeGaps(const StickSight& s, float roomWidth) {
  EdgeGaps g;
  // Gaps are taken at both ends and the middle; a negative gap means that point lies past the
  // edge.
  for (const float along : {-kStickHalfLength, 0.0f, kStickHalfLength}) {
    const float x = s.x + along * s.axisX;
    const float y = s.y + along * s.axisY;
    g.north = std::min(g.north, kRoomHeight - y);
    g.east = std::min(g.east, roomWidth - x);
    g.south = std::min(g.south, y);
    g.west = std::min(g.west, x);
  }
  return g;
}

void countPinned(StickMeasures& m, const StickSight& s, const EdgeGaps& g, float t) {
  const float gap = std::min({g.north, g.east, g.south, g.west});
  if (gap < kPinnedGap && std::hypot(s.vx, s.vy) < kPinnedSpeed && std::fabs(s.spin) < kPinnedSpeed) {
    m.pinned += t;
    // pinnedRun is the current stretch; longest keeps the run's maximum and survives the reset to
    // 0.
    m.pinnedRun += t;
    m.longest = std::max(m.longest, m.pinnedRun);
  } else {
    m.pinnedRun = 0;
  }
}

void countCell(StickMeasures& m, const StickSight& s, float roomWidth) {
  // With a width of 17.78, x = 9 gives int(12.15) = column 12; anything outside the room is
  // clamped to the edge columns.
  const int column = std::clamp(int(s.x / roomWidth * kMeasureColumns), 0, kMeasureColumns - 1);
  const int row = std::clamp(int(s.y / kRoomHeight * kMeasureRows), 0, kMeasureRows - 1);
  // A flag, not a count: a cell visited once counts as fully as one visited often.
  m.visited[std::size_t(column + kMeasureColumns * row)] = 1;
}

void countHeightAndDirection(StickMeasures& m, const StickSight& s, float t) {
  // Low, middle and high are thirds of the room's height of 10.
  if (s.y < 3.3333333f) {
    m.low += t;
  } else if (s.y < 6.6666665f) {
    m.middle += t;
  } else {
    m.high += t;
  }
  const float angle = std::atan2(s.axisY, s.axisX);
  // Maps -π to π onto 36 bins of 10°; exactly π would give bin 36 and is clamped to 35. An axis
  // and its reverse fall 18 bins apart.
  const int bin = std::clamp(int((angle + 3.14159265f) / kTurn * kDirectionBins), 0, kDirectionBins - 1);
  m.direction[std::size_t(bin)] += t;
}

void countTurning(StickMeasures& m, const StickSight& s, float t) {
  const float rate = std::fabs(s.spin) / kTurn;
  m.turns += double(t) * rate;
  m.fastestTurns = std::max(m.fastestTurns, double(rate));
  // Above 1.5 turns a second, the stick counts as spinning like a disk.
  if (rate > kDiskTurns) m.disk += t;
}

void countHits(StickMeasures& m, const EdgeGaps& g) {
  const float gaps[4] = {g.north, g.east, g.south, g.west};
  for (std::size_t edge = 0; edge < 4; ++edge) {
    // The hysteresis counts a stick resting against a wall only once.
    if (m.near[edge] && gaps[edge] > kLeaveGap) {
      m.near[edge] = false;
    } else if (!m.near[edge] && gaps[edge] < kHitGap) {
      m.near[edge] = true;
      ++m.hits[edge];
    }
  }
}

void append(std::string& text, const char* format, ...) __attribute__((format(printf, 2, 3)));
void append(std::string& text, const char* format, ...) {
  char line[256];
  va_list arguments;
  va_start(arguments, format);
  // vsnprintf cuts a line longer than 255 characters.
  std::vsnprintf(line, sizeof line, format, arguments);
  va_end(arguments);
  text += line;
}

struct Spread {
  double spread = 0;
  double bias = 0;
};

Spread directionSpread(const StickMeasures& m) {
  double entropy = 0;
  double bx = 0;
  double by = 0;
  for (int bin = 0; bin < kDirectionBins; ++bin) {
    // Callers pass only sticks with positive seconds, so this never divides by zero.
    const double p = m.direction[std::size_t(bin)] / m.seconds;
    if (p <= 0) continue;
    entropy -= p * std::log(p);
    const double theta = 6.283185307 * (bin + 0.5) / kDirectionBins - 3.14159265;
    bx += p * std::cos(theta);
    by += p * std::sin(theta);
  }
  // The spread is 1 when time is spread evenly and 0 when it sits in one bin. The bias is the
  // length of the time-weighted mean direction: 0 when balanced and 1 when all one way.
  return {entropy / kLnBins, std::hypot(bx, by)};
}

void appendRow(std::string& text, const StickMeasures& m) {
  int cells = 0;
  for (const std::uint8_t flag : m.visited) cells += flag;
  const Spread spread = directionSpread(m);
  const auto [fewest, most] = std::minmax_element(m.hits.begin(), m.hits.end());
  // The fewest edge hits over the most; 0 when no edge was hit.
  const double balance = *most == 0 ? 0.0 : double(*fewest) / *most;
  append(text,
         "%4d  %6.2f  %9.2f  %8.2f  %4.0f/%3.0f/%3.0f  %12.2f  %4.2f  %9.2f   %3d/%3d/%3d/%3d   %7.2f  %5.2f  "
         "%15.2f\n",
         3, 100 * m.pinned / m.seconds, m.longest, 100.0 * cells / (kMeasureColumns * kMeasureRows),
         100 * m.low / m.seconds, 100 * m.middle / m.seconds, 100 * m.high / m.seconds, spread.spread, spread.bias,
         m.turns / (m.seconds / 60), m.hits[0], m.hits[1], m.hits[2], m.hits[3], balance, 100 * m.disk / m.seconds,
         m.fastestTurns);
}

}  // namespace

void measureStick(StickMeasures& measures, const StickSight& sight, float roomWidth, float t) {
  // Seconds grow first, so every share is taken over the same time.
  measures.seconds += t;
  const EdgeGaps gaps = edgeGaps(sight, roomWidth);
  countPinned(measures, sight, gaps, t);
  countCell(measures, sight, roomWidth);
  countHeightAndDirection(measures, sight, t);
  countTurning(measures, sight, t);
  countHits(measures, gaps);
}

std::string sticksMeasuresTable(std::span<const StickMeasures> sticks, const ThrustTotals& totals) {
  std::string text;
  if (sticks.empty()) return text;
  text += "\nSticksEffect 1.0: MEASURES over the run, one row a room (rule in the room's corner)\n";
  text +=
      "rule  pinned%  longest-s  visited%  low/mid/high%  angle-spread  bias  turns/min   hits N/E/S/W   balance  "
      "disk%  fastest-turns/s\n";
  for (const StickMeasures& m : sticks) {
    // Sticks never observed would divide by zero seconds, so they are left out.
    if (m.seconds > 0) appendRow(text, m);
  }
  const double sum = totals.middle + totals.east + totals.west;
  // Shares appear only when something was pushed.
  if (sum > 0) {
    append(text,
           "thrusters, share of all the push: middle (loudness) %.0f%%, east (bass) %.0f%%, west (treble) %.0f%%\n",
           100 * totals.middle / sum, 100 * totals.east / sum, 100 * totals.west / sum);
  }
  return text;
}

}  // namespace lum
