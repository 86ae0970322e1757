/*
 * Works out the numbers the composed picture's draws use: the two gathering levels and blend a
 * phase falls between, an eased phase, whether a live-thing row is awake, and how its waking
 * values are set to rest. It also gives how many values a row keeps, the 288-byte block a live
 * fragment reads, and the scale and reduced size of live draws. The three row helpers share
 * wakingValues, so they agree on which leading values wake a row. describePicturePass fills a
 * one-attachment pass description.
 */
#include "painting/ComposeDraws.h"

#include <algorithm>
#include <cmath>

namespace lum {
namespace {

constexpr std::uint32_t kMostValues = 64;
constexpr float kAtRest = 0.0001f;

// Values within 0.0001 of zero count as at rest, and so do NaN and infinities, so noise near zero
// never wakes a row.
bool awayFromRest(float value) { return std::isfinite(value) && std::fabs(value) > kAtRest; }

// The values that wake a row: its wake count when that is one of its values, else all of them.
std::uint32_t wakingValues(const LiveThingRow& row) {
  // wakeCount counts only when it lies in 1..valueCount, else every value wakes the row; for
  // example valueCount 10 with wakeCount 3 gives 3, with wakeCount 12 gives 10, and either result
  // is capped at 64.
  const bool ownCount = row.wakeCount >= 1 && static_cast<std::uint32_t>(row.wakeCount) <= row.valueCount;
  return std::min(ownCount ? static_cast<std::uint32_t>(row.wakeCount) : row.valueCount, kMostValues);
}

LiveBytes packed(std::span<const float> values, const std::array<float, 4>& box, float divisor) {
  LiveBytes bytes;
  const std::size_t count = std::min<std::size_t>(values.size(), kMostValues);
  // Slots past `count` keep the zeros of the value-initialised array, and non-finite values are
  // written as 0.
  for (std::size_t k = 0; k < count; ++k) bytes.values[k] = std::isfinite(values[k]) ? values[k] : 0.0f;
  bytes.box = box;
  // Lane 0 carries the count actually copied (at most 64) and lane 1 the divisor clamped to 1..4;
  // lanes 2 and 3 are left 0 here.
  bytes.info = {static_cast<float>(count), std::clamp(divisor, 1.0f, 4.0f), 0.0f, 0.0f};
  return bytes;
}

}  // namespace

StirLevels stirLevels(float phase, std::int32_t levels, bool hasBox) {
  const std::int32_t n = std::clamp(levels, 1, 24);
  const float s = std::isfinite(phase) ? std::clamp(phase, 0.0f, 1.0f) : 0.0f;
  const float l = s * static_cast<float>(n);
  StirLevels result;
  // For example phase 0.3 at 4 levels gives l = 1.2, levelA 1, levelB 2 and blend about 0.2; phase
  // 1 gives l = 4, so levelA is capped at 3, levelB is 4 and blend is 1.
  result.levelA = std::min(n - 1, static_cast<std::int32_t>(l));
  result.levelB = result.levelA + 1;
  const float blend = l - static_cast<float>(result.levelA);
  // Without a box the blend is forced to 0, so only levelA shows.
  result.blend = hasBox && std::isfinite(blend) ? std::clamp(blend, 0.0f, 1.0f) : 0.0f;
  return result;
}

float easedPhase(float phase) {
  const float x = std::isfinite(phase) ? std::clamp(phase, 0.0f, 1.0f) : 0.0f;
  // Smoothstep: 0, 0.5 and 1 map to themselves, 0.25 maps to 0.15625, and the slope is 0 at both
  // ends.
  return x * x * (3.0f - 2.0f * x);
}

bool liveRowAwake(const LiveThingRow& row, std::span<const float, 64> values) {
  const std::uint32_t k = wakingValues(row);
  for (std::uint32_t i = 0; i < k; ++i) {
    if (awayFromRest(values[i])) return true;
  }
  const std::int32_t most = static_cast<std::int32_t>(std::min(row.valueCount, kMostValues));
  // wakeIndex names one more value that also wakes the row; it counts only inside the row's values
  // and the 64 slots, so -1 or an out-of-range index is ignored.
  return row.wakeIndex >= 0 && row.wakeIndex < most && awayFromRest(values[static_cast<std::size_t>(row.wakeIndex)]);
}

void restLiveValues(const LiveThingRow& row, std::span<float> kept) {
  // Clamped to the span's size, so a short `kept` is never written past its end.
  const std::size_t k = std::min<std::size_t>(wakingValues(row), kept.size());
  std::fill_n(kept.begin(), k, 0.0f);
  if (row.wakeIndex >= 0 && static_cast<std::size_t>(row.wakeIndex) < kept.size()) {
    kept[static_cast<std::size_t>(row.wakeIndex)] = 0.0f;
  }
}

std::uint32_t liveValuesKept(const LiveThingRow& row) {
  const bool keeps = row.keepCount >= 1 && static_cast<std::uint32_t>(row.keepCount) <= row.valueCount;
  const std::uint32_t count =
      keeps ? std::max(static_cast<std::uint32_t>(row.keepCount), wakingValues(row)) : row.valueCount;
  return std::min(count, kMostValues);
}

LiveBytes liveBytes(std::span<const float> values, const std::array<float, 4>& box, float divisor) {
  return packed(values, box, std::isfinite(divisor) ? divisor : 1.0f);
}

LiveBytes castBytes(std::span<const float> values, const std::array<float, 4>& box, std::int32_t divisor) {
  // An integer divisor of 1, 0 or below counts 1, and one above 4 counts 4.
  return packed(values, box, divisor < 2 ? 1.0f : static_cast<float>(std::min(divisor, 4)));
}

float liveScaleFor(std::int32_t divisor, bool followsTrace, PixelSize traced, PixelSize shown) {
  float scale = static_cast<float>(std::clamp(divisor, 1, 4));
  // With no trace to follow, or either size empty (which would divide by zero below), the clamped
  // divisor stands.
  if (!followsTrace || traced.empty() || shown.empty()) return scale;
  const float r = std::min(static_cast<float>(traced.width) / static_cast<float>(shown.width),
                           static_cast<float>(traced.height) / static_cast<float>(shown.height));
  // r is the smaller side ratio: traced 3000x2000 over shown 1000x1000 gives r = 2, raising
  // divisor 1 to 2. An r below 1.1 leaves the divisor, and one above 4 gives 4.
  if (r >= 1.1f) scale = r > 4.0f ? 4.0f : std::max(scale, r);
  return scale;
}

PixelSize smallerLiveSize(PixelSize traced, float scale) {
  const float d = std::isfinite(scale) ? std::clamp(scale, 1.0f, 4.0f) : 1.0f;
  const auto side = [d](std::uint32_t length) {
    // 0.0001 is taken off before rounding up, so a side that divides evenly up to float error is
    // not grown a pixel; 1000 / 3 gives 334, 1000 / 2 gives 500, and a zero side still gives 1.
    return static_cast<std::uint32_t>(std::max(1.0f, std::ceil(static_cast<float>(length) / d - 0.0001f)));
  };
  return {side(traced.width), side(traced.height)};
}

void describePicturePass(PassDescription& pass, const char* label, RenderTarget* target, LoadAction load,
                         bool readInPlace) {
  pass.label = label;
  pass.colorAttachments.resize(1);
  ColorAttachment& colour = pass.colorAttachments[0];
  // The attachment is reset to its defaults before its fields are set, so nothing from an earlier
  // use of the description remains.
  colour = ColorAttachment{};
  colour.target = target;
  colour.load = load;
  colour.readInPlace = readInPlace ? 1 : 0;
}

}  // namespace lum
