/*
 * Sorts heightfield cells into valley, earth, stone and snow by a clamped power-curve elevation.
 * It also counts those bands and writes verbose log lines about the record, the smear and the
 * loudest column. checkFrozenRows keeps one process-wide tally, in a function-local static, of
 * whether frozen rows kept the peaks the live row reached. The tally carries across calls and
 * openings of the place.
 */
#include "places/vol1/WireDiagnostics.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "os/Log.h"
#include "places/vol1/WireSurface.h"

namespace lum {
namespace {

// Six heat scales for the snow and band lines; the sixth repeats the live scale 0.45 and is
// printed as "(live)".
constexpr std::array<double, 6> kHeatScales = {0.33, 0.45, 0.6, 0.8, 1.0, 0.45};
constexpr double kLiveScale = 0.45;
constexpr double kRawScale = 0.22;
constexpr double kSnowJoin = 0.78;
constexpr float kTallCell = 15;
constexpr int kWinkEvery = 60;

// An empty grid gives 0 % rather than dividing by zero.
double percent(int part, std::size_t whole) { return whole ? 100.0 * part / static_cast<double>(whole) : 0.0; }

struct RowCheck {
  std::array<float, kWireColumns> peaks{};
  WireWinks winks;
  bool ran = false;
  long checks = 0;
};

// The single shared check is created on first use and lives until the program ends.
RowCheck& rowCheck() {
  static RowCheck check;
  return check;
}

void logBands(const char* label, std::span<const float> grid, double scale) {
  const std::array<int, 4> counts = wireGroundCounts(grid, scale);
  logOut("%s v=%.1f e=%.1f s=%.1f snow=%.1f\n", label, percent(counts[0], grid.size()),
         percent(counts[1], grid.size()), percent(counts[2], grid.size()), percent(counts[3], grid.size()));
}

}  // namespace

double wireElevation(float height, double heatScale) {
  // For example, height 7 at scale 1 gives 0.1^0.32 ≈ 0.48, which is earth. Height 1 gives ≈ 0.26,
  // which is valley. Any height at or above 70 × scale gives 1, which is snow.
  return std::pow(std::clamp(height / (70.0 * heatScale), 0.0, 1.0), 0.32);
}

WireGround wireGroundAt(float height, double heatScale) {
  const double e = wireElevation(height, heatScale);
  if (e < 0.3) return WireGround::valley;
  if (e < 0.55) return WireGround::earth;
  if (e < kSnowJoin) return WireGround::stone;
  return WireGround::snow;
}

std::array<int, 4> wireGroundCounts(std::span<const float> grid, double heatScale) {
  std::array<int, 4> counts{};
  // The enum's underlying values 0 to 3 index the counts directly, in valley-to-snow order.
  for (const float height : grid) ++counts[static_cast<std::size_t>(wireGroundAt(height, heatScale))];
  return counts;
}

WireWinks checkFrozenRows(std::span<const float> record, bool froze) {
  RowCheck& check = rowCheck();
  // The check needs row 0 and row 1. A shorter record leaves the totals untouched.
  if (record.size() < 2u * kWireColumns) return check.winks;
  // The first call has no peaks gathered yet, so a freeze on that call is not judged.
  if (froze && check.ran) {
    for (std::size_t c = 0; c < kWireColumns; ++c) {
      // Cells that peaked below 15 are skipped and keep their running peak across freezes. Only
      // tall cells are reset after being judged.
      if (check.peaks[c] < kTallCell) continue;
      ++check.winks.tall;
      if (check.peaks[c] / 2 > record[kWireColumns + c]) ++check.winks.low;
      check.peaks[c] = 0;
    }
  }
  check.ran = true;
  // Row 0 is folded into the peaks after the freeze is judged, so this frame's row counts toward
  // the next interval.
  for (std::size_t c = 0; c < kWireColumns; ++c) check.peaks[c] = std::max(check.peaks[c], record[c]);
  // Logs on the 1st, 61st, 121st and later calls. The check that tall is positive also protects
  // the percentage division.
  if (check.checks++ % kWinkEvery == 0 && check.winks.tall > 0 && verbose()) {
    logOut("WIRE wink: of %ld tall cells frozen so far, %ld (%.0f%%) went into the record below half their "
           "interval peak\n",
           check.winks.tall, check.winks.low, 100.0 * check.winks.low / check.winks.tall);
  }
  return check.winks;
}

void logWireDiagnostics(std::span<const float> record, std::span<const float> smeared, const WireFrameFacts& facts) {
  if (record.size() < kWireColumns) return;
  // Reads the live row, the record's first kWireColumns values.
  const auto live = [&record](int column) { return static_cast<double>(record[column]); };
  logOut("WIRE row0: %.2f %.2f %.2f %.2f %.2f %.2f %.2f %.2f | %.2f %.2f %.2f %.2f\n", live(0), live(8), live(16),
         live(24), live(32), live(48), live(64), live(80), live(96), live(104), live(116), live(127));
  std::array<double, kHeatScales.size()> snow{};
  for (std::size_t i = 0; i < kHeatScales.size(); ++i) {
    snow[i] = percent(wireGroundCounts(smeared, kHeatScales[i])[3], smeared.size());
  }
  logOut("WIRE snow%% at heat scale %.2f/%.2f/%.2f/%.2f/%.2f/%.2f(live): %.2f %.2f %.2f %.2f %.2f %.2f\n",
         kHeatScales[0], kHeatScales[1], kHeatScales[2], kHeatScales[3], kHeatScales[4], kHeatScales[5], snow[0],
         snow[1], snow[2], snow[3], snow[4], snow[5]);
  logBands("WIRE bands raw@0.22 (the 7th):", record, kRawScale);
  for (const double scale : kHeatScales) {
    char label[40];
    std::snprintf(label, sizeof label, "WIRE bands drawn@%.2f:", scale);
    logBands(label, smeared, scale);
  }
  const std::array<int, 4> counts = wireGroundCounts(smeared, kLiveScale);
  double highest = 0;
  for (const float height : smeared) highest = std::max(highest, wireElevation(height, kLiveScale));
  logOut("WIRE alpine live: valley=%d earth=%d stone=%d snow=%d of %d | peakE=%.3f (snow join %.2f) | smear %.0f "
         "us%s\n",
         counts[0], counts[1], counts[2], counts[3], static_cast<int>(smeared.size()), highest, kSnowJoin,
         facts.smearMicroseconds, facts.smearedOnGpu ? " (drawn from the graphics chip's)" : "");
  // The record is non-empty here because of the size guard above.
  const float recordHighest = *std::max_element(record.begin(), record.end());
  logOut("WIRE spectrum=%zu nyq=%.0f histMax=%.4f verts=%zu count=%u dyn=%d\n", facts.spectrumSize, facts.nyquist,
         static_cast<double>(recordHighest), facts.cpuVertices, facts.vertexCount, facts.cpuBuffer ? 1 : 0);
}

void logWirePeak(std::span<const float> record, long hidden) {
  if (record.size() < kWireColumns) return;
  std::size_t loudest = 0;
  // On ties the lowest column wins, because only a strictly larger value moves the index.
  for (std::size_t c = 1; c < kWireColumns; ++c) {
    if (record[c] > record[loudest]) loudest = c;
  }
  // If no column is positive, or the values are NaN, the report falls back to column 0.
  if (!(record[loudest] > 0)) loudest = 0;
  const double position = static_cast<double>(loudest) / (kWireColumns - 1);
  // Position 0 maps to 40 Hz at x = −144, position 1 to 16000 Hz at x = +144, and position 0.5 to
  // 800 Hz at x = 0.
  logOut("  peak bin %zu of %d, which the axis calls %.0f Hz, at world x %.1f of +/-%.0f (height %.2f)\n", loudest,
         kWireColumns, 40.0 * std::pow(400.0, position), 288.0 * position - 144.0, 144.0,
         static_cast<double>(record[loudest]));
  // A negative count means no tessellated draw, so the patch line is omitted.
  if (hidden < 0) return;
  logOut("  surface: %ld of %d patches culled behind ridges (%.0f%%)\n", hidden, kWirePatches,
         100.0 * static_cast<double>(hidden) / kWirePatches);
}

}  // namespace lum
