/*
 * Runs a painting's two live-thing rows once a frame from the hearing state and, where asked, logs
 * a line about the frame. stepLiveRows derives the band span, whether the beat is live and the
 * beat phase once for both rows. It then fills each slot's values through the row's fuller
 * function, its plain one, or zeros. logFrame reads slot 0 afterwards, so it sees this frame's
 * values.
 */
#include "painting/LiveRowValues.h"

#include <algorithm>
#include <cstdio>
#include <span>

#include "hearing/Hearing.h"
#include "os/Log.h"

namespace lum {
namespace {

void append(std::string& line, const char* format, auto... values) {
  char piece[256];
  const int n = std::snprintf(piece, sizeof piece, format, values...);
  // snprintf returns the length it wanted, so a piece cut at 255 characters is appended only as
  // far as was written. A negative result adds nothing.
  if (n > 0) line.append(piece, static_cast<std::size_t>(std::min<int>(n, sizeof piece - 1)));
}

void logFrame(LiveRowValues& live, const LiveThingRow* first, const Hearing& h, double phase, bool beatLive) {
  std::string& line = live.line;
  line.clear();
  // logged numbers each line and counts up once per logged frame.
  append(line, "painting live %llu", static_cast<unsigned long long>(live.logged++));
  // %a prints doubles in hexadecimal floating point, so the logged values are exact.
  append(line, " dt=%a phase=%a live=%d rate=%a onset=%d beats=%a section=%d", h.dt, phase, beatLive ? 1 : 0, h.rate,
         h.onset ? 1 : 0, h.beats, h.section);
  double bandSum = 0, waveSum = 0;
  for (std::size_t i = 0; h.bands != nullptr && i < h.bandCount; ++i) bandSum += h.bands[i];
  // The bands are logged as their plain sum and the wave as its sum of squares, each with its
  // count.
  for (float s : h.wave) waveSum += static_cast<double>(s) * s;
  append(line, " bands=%zu:%a wave=%zu:%a values=", h.bands != nullptr ? h.bandCount : 0, bandSum, h.wave.size(),
         waveSum);
  // Only the first row's values are logged, at most 64 of them.
  const std::uint32_t count = first != nullptr ? std::min<std::uint32_t>(first->valueCount, 64) : 0;
  for (std::uint32_t k = 0; k < count; ++k) append(line, k == 0 ? "%a" : ",%a", live.values[0][k]);
  logErr("%s\n", line.c_str());
}

}  // namespace

void stepLiveRows(LiveRowValues& live, const std::array<const LiveThingRow*, 2>& rows, const std::array<bool, 2>& on,
                  const Hearing& h, const Framing& framing) {
  const std::span<const float> bands(h.bands, h.bands != nullptr ? h.bandCount : 0);
  // The beat counts as live when a rate is known or the tracker is locked; a locked tracker's
  // beats also take over the phase.
  const bool beatLive = h.rate > 0 || h.trackerLocked;
  const double phase = h.trackerLocked ? h.trackerBeats : h.beats;
  const auto dt = static_cast<float>(h.dt);
  for (std::size_t k = 0; k < 2; ++k) {
    float* values = live.values[k].data();
    const LiveThingRow* row = rows[k];
    // An off or missing row has its slot zeroed. A running row with neither function leaves its
    // values as they were.
    if (row == nullptr || !on[k]) {
      live.values[k].fill(0.0f);
    } else if (row->liveFull != nullptr) {
      row->liveFull(values, row->valueCount, h.wave, 1, bands, phase, beatLive, h.onset, dt, framing);
    } else if (row->live != nullptr) {
      row->live(values, row->valueCount, bands, dt, framing);
    }
  }
  if (live.logs) logFrame(live, rows[0], h, phase, beatLive);
}

}  // namespace lum
