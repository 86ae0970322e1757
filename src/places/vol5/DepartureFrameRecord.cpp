/*
 * Packs one frame's uniforms into the 1152-byte record at fixed byte offsets. Floats fill offsets
 * 0 to 143. The board's shown letters start at 144 and the letters they turn from at 480, one byte
 * a cell, and each cell's turn phase follows as one byte from 816.
 */
#include "places/vol5/DepartureFrameRecord.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

#include "places/vol5/DepartureTally.h"

namespace lum {
namespace {

// memcpy writes the float's bytes at any offset, whatever its alignment.
void putFloat(DepartureFrameRecord& record, std::size_t offset, float value) {
  std::memcpy(record.data() + offset, &value, sizeof value);
}

// Eases over 1.5 beats from the page turn with smoothstep, toward 1 when page is set and toward 0
// otherwise; 0.75 beats after the turn gives 0.5. Beats that are not finite count as the moment of
// the turn.
float pageFade(const DepartureTally& tally) {
  if (!tally.pageTurned) return 0;
  const double beats = std::isfinite(tally.beats) ? tally.beats : tally.pageTurnBeat;
  const float x = float(std::clamp((beats - tally.pageTurnBeat) / 1.5, 0.0, 1.0));
  const float fade = x * x * (3 - 2 * x);
  return tally.page ? fade : 1 - fade;
}

}  // namespace

void fillFrameRecord(DepartureFrameRecord& record, const DepartureTally& tally, const DepartureBoardCells& board,
                     const std::array<float, 8>& eye, float aspect, std::uint32_t halfWidth, std::uint32_t halfHeight,
                     std::int32_t secondsOfDay, const std::array<float, 3>& birdPosition) {
  // Zeroing first leaves every byte that no field writes as 0.
  record.fill(0);
  std::memcpy(record.data(), eye.data(), sizeof eye);
  putFloat(record, 32, aspect);
  putFloat(record, 36, float(halfWidth));
  putFloat(record, 40, float(halfHeight));
  for (std::size_t band = 0; band < tally.bandLevels.size(); ++band) putFloat(record, 48 + 4 * band, tally.bandLevels[band]);
  putFloat(record, 72, tally.meanLevel);
  putFloat(record, 76, pageFade(tally));
  const std::int32_t t = ((secondsOfDay % 86400) + 86400) % 86400;
  // The hour hand's share of twelve hours and the minute hand's share of an hour: t = 50400
  // (14:00) gives 0.1667 and 0.
  putFloat(record, 80, float(t >= 43200 ? t - 43200 : t) / 43200.0f);
  putFloat(record, 84, float(t % 3600) / 3600.0f);
  const double beats = std::isfinite(tally.beats) ? tally.beats : 0.0;
  // Three groups of four floats start at offset 96; the last holds the pigeon's position and 0.5.
  // The first group's fourth float swings with a four-beat period: 0.4 at beat 0, 0 at beat 1 and
  // −0.4 at beat 2.
  const float spots[] = {-6.15f, 12.0f, 6.0f, float(0.4 * std::cos(std::fmod(beats, 4.0) * std::numbers::pi / 2)),
                         -1.9f,  57.5f, 6.0f, 0.0f, birdPosition[0], birdPosition[1], birdPosition[2], 0.5f};
  for (std::size_t i = 0; i < std::size(spots); ++i) putFloat(record, 96 + 4 * i, spots[i]);
  std::memcpy(record.data() + 144, board.shown.data(), board.shown.size());
  std::memcpy(record.data() + 480, board.from.data(), board.from.size());
  // Phases are clamped to 0..1 and stored as rounded bytes, so 0.5 becomes 128; a phase that is
  // not finite is stored as 0.
  for (std::size_t cell = 0; cell < board.phases.size(); ++cell) {
    const float phase = std::isfinite(board.phases[cell]) ? std::clamp(board.phases[cell], 0.0f, 1.0f) : 0.0f;
    record[816 + cell] = std::uint8_t(255 * phase + 0.5f);
  }
}

}  // namespace lum
