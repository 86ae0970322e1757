/*
 * Computes the sticks' numbers apart from the physics world. It parses the tunables, splits the
 * hearing bands into bass, mid and treble means, and keeps slowly sinking tops of those means. It
 * places each stick from a hashed index, turns each band measured against its top into beat
 * impulses, caps the tip speed, integrates three flex springs and wraps centres back into their
 * room. The thrust and slide functions divide by tops that follow keeps at or above kTopFloor, so
 * a zero top never reaches a division.
 */
#include "places/vol2/SticksArithmetic.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "os/Random.h"
#include "os/Tunables.h"

namespace lum {
namespace {

constexpr float kTopFloor = 0.0001f;
// The time constant of the tops' decay: with no new peak, a top falls to about 37% of itself after
// 20 seconds.
constexpr float kTopSeconds = 20;
constexpr float kMiddlePush = 42;
constexpr float kEndPush = 3.25f;
constexpr float kSlidePush = 6.5f;
constexpr float kBendKick = 3;
constexpr float kBendLimit = 0.6f;
// A spring of 3 Hz, (2π × 3)², with a damping ratio of 0.18, 2 × 0.18 × 2π × 3.
constexpr float kBendStiffness = 355.30576f;
constexpr float kBendDamping = 6.7858405f;
constexpr float kGovernorHardness = 60;
// The placement keeps each centre the half length plus 0.1 from every edge.
constexpr float kPlacementMargin = 1.6625f;

// Negative levels count as zero but still count in the divisor, so {-1, 2} gives 1; an empty span
// gives 0.
float positiveMean(std::span<const float> bands) {
  if (bands.empty()) return 0;
  float sum = 0;
  for (const float level : bands) sum += std::max(level, 0.0f);
  return sum / float(bands.size());
}

// Maps a 32-bit word onto a fraction from 0 up to 1: 0x80000000 gives 0.5, and words near the top
// round to exactly 1 in float.
float turnOf(std::uint32_t word) { return float(double(word) * 0x1p-32); }

// A band's share of its top, held within 0 to 1.
float ratio(float value, float top) { return std::clamp(value / top, 0.0f, 1.0f); }

}  // namespace

// An absent text, a text that yields no number, an infinity or a NaN all give the fallback.
float sticksTunable(const std::optional<std::string>& text, float fallback) {
  if (!text) return fallback;
  const std::optional<double> value = decimalIn(*text);
  if (!value || !std::isfinite(*value)) return fallback;
  return float(*value);
}

SticksTunables readSticksTunables() {
  // The member defaults of SticksTunables are what each unset tunable keeps.
  const SticksTunables defaults;
  SticksTunables t;
  t.slide = sticksTunable(tunableText("LUM_PASSION_SLIDE"), defaults.slide);
  t.middle = sticksTunable(tunableText("LUM_PASSION_MIDDLE"), defaults.middle);
  t.ends = sticksTunable(tunableText("LUM_PASSION_ENDS"), defaults.ends);
  t.begins = sticksTunable(tunableText("LUM_PASSION_BEGINS"), defaults.begins);
  t.most = sticksTunable(tunableText("LUM_PASSION_MOST"), defaults.most);
  t.flight = sticksTunable(tunableText("LUM_PASSION_FLIGHT"), defaults.flight);
  t.spread = sticksTunable(tunableText("LUM_PASSION_SPREAD"), defaults.spread);
  return t;
}

SticksBandSplit sticksBandSplit(int bandCount) {
  if (bandCount <= 0) return {0, 0};
  // With 32 bands, lowCount is max(1, 3) = 3 and highStart is min(16, 31) = 16, so bass is bands
  // 0–2, mid 3–15 and treble 16–31. With one band, both bass and treble read band 0.
  return {std::max(1, int(0.12 * bandCount)), std::min(bandCount / 2, bandCount - 1)};
}

SticksSignals sticksSignals(std::span<const float> samples, std::span<const float> bands) {
  SticksSignals s;
  // Loudness is the peak absolute sample, found even when there are no bands.
  for (const float sample : samples) s.loudness = std::max(s.loudness, std::fabs(sample));
  const SticksBandSplit split = sticksBandSplit(int(bands.size()));
  if (bands.empty()) return s;
  s.bass = positiveMean(bands.first(std::size_t(split.lowCount)));
  s.treble = positiveMean(bands.subspan(std::size_t(split.highStart)));
  // Mid exists only when bands lie between the two splits; with 1 or 2 bands it stays 0.
  if (split.highStart > split.lowCount) {
    s.mid = positiveMean(bands.subspan(std::size_t(split.lowCount), std::size_t(split.highStart - split.lowCount)));
  }
  return s;
}

void SticksTops::follow(const SticksSignals& signals, float t) {
  // At 60 frames a second, sink is exp(-1/1200), about 0.99917 a frame.
  const float sink = std::exp(-t / kTopSeconds);
  // A new peak lifts a top at once, and it then only sinks slowly.
  bass = std::max({signals.bass, bass * sink, kTopFloor});
  treble = std::max({signals.treble, treble * sink, kTopFloor});
  mid = std::max({signals.mid, mid * sink, kTopFloor});
}

// The aspect is held at 0.1 or more, so a room is at least 1 wide; 16:9 gives 17.78.
float stickRoomWidth(float aspect) { return 10 * std::max(0.1f, aspect); }

StickPlacement placeStick(std::uint32_t index, std::uint32_t seed, float roomWidth) {
  // Indexes 0–23 fall in room 0, indexes 24–47 in room 1, and so on.
  const std::uint32_t room = index / kStickCount;
  // Three different offsets on one base give each stick three separate words for its angle, x and
  // y.
  const std::uint32_t base = index * 747796405u - room * 767244536u;
  const float angle = turnOf(pcgOutput((base + 831871172u) ^ seed)) * 2 * std::numbers::pi_v<float>;
  const float u = turnOf(pcgOutput((base + 0xD8E8C2BAu) ^ seed));
  const float v = turnOf(pcgOutput((base + 0x853F0DBFu) ^ seed));
  // The margin of 1.6625 is half the stick's length plus 0.1. With a width of 17.78, room 0's
  // centres span 1.6625 to 16.1175, and each further room is moved right by the width plus 20.
  const float x = u * (roomWidth - 2 * kPlacementMargin) + float(room) * (roomWidth + kRoomGap) + kPlacementMargin;
  const float y = v * (kRoomHeight - 2 * kPlacementMargin) + kPlacementMargin;
  return {x, y, angle};
}

StickThrusts stickThrusts(const SticksTunables& tunables, const SticksSignals& signals, const SticksTops& tops,
                          float mass) {
  const float loud = std::clamp(signals.loudness, 0.0f, 1.0f);
  // The middle scales with clamped loudness, and the ends with bass and treble against their tops.
  // With loudness 0.5, mass 2 and middle 1, the middle is 0.5 × 42 × 2 = 42.
  return {tunables.middle * loud * kMiddlePush * mass, tunables.ends * ratio(signals.bass, tops.bass) * kEndPush * mass,
          tunables.ends * ratio(signals.treble, tops.treble) * kEndPush * mass};
}

float stickSlide(const SticksTunables& tunables, const SticksSignals& signals, const SticksTops& tops, float mass,
                 std::int64_t beat, int index) {
  const float push = kSlidePush * mass * ratio(signals.mid, tops.mid) * tunables.slide;
  // Beat 5 on stick 2 sums to 7, which is odd, so the push is negative; the next beat flips it.
  return (beat + index) % 2 != 0 ? -push : push;
}

// Adds the two magnitudes, so this is never below the true speed of either end.
float stickTipSpeed(float vx, float vy, float spin) { return std::hypot(vx, vy) + kStickHalfLength * std::fabs(spin); }

StickGovernor governStick(float tipSpeed, float begins, float most, float t) {
  // There is no governing at or below begins, when most is not above begins, or when tipSpeed is
  // NaN.
  if (!(tipSpeed > begins) || !(most > begins)) return {1, tipSpeed};
  const float c = (tipSpeed - begins) / (most - begins);
  // Only the excess over begins is divided by q, which grows with the excess and the frame's
  // length. With begins 14, most 26, tip 26 and t = 1/60, c = 1 and q = √2. The scale is then (14
  // + 12/1.414)/26 ≈ 0.865, and about 22.5 is kept.
  const float q = std::sqrt(1 + kGovernorHardness * c * c * t);
  const float scale = (begins + (tipSpeed - begins) / q) / tipSpeed;
  return {scale, tipSpeed * scale};
}

void StickBends::kick(const StickThrusts& thrusts, float mass) {
  // A zero, negative or NaN mass gives no kick.
  if (!(mass > 0)) return;
  speed[0] += kBendKick * thrusts.middle / mass;
  speed[1] += kBendKick * thrusts.east / mass;
  // West is subtracted because its thrust points against the normal.
  speed[2] -= kBendKick * thrusts.west / mass;
}

void StickBends::step(float t) {
  for (std::size_t k = 0; k < bend.size(); ++k) {
    // The speed is updated first and the bend then uses the new speed. The clamp holds the bend
    // within ±0.6 but leaves the speed as it is.
    speed[k] += t * (-kBendStiffness * bend[k] - kBendDamping * speed[k]);
    bend[k] = std::clamp(bend[k] + t * speed[k], -kBendLimit, kBendLimit);
  }
}

StickSpot wrapIntoRoom(StickSpot spot, int room, float roomWidth) {
  const float base = (roomWidth + kRoomGap) * float(room);
  const float across = spot.x - base;
  // This is a floor-based modulo. With a width of 17.78 in room 0, x = 18 becomes 0.22 and x =
  // -0.5 becomes 17.28; y = 10.3 becomes 0.3.
  return {base + across - roomWidth * std::floor(across / roomWidth),
          spot.y - kRoomHeight * std::floor(spot.y / kRoomHeight)};
}

}  // namespace lum
