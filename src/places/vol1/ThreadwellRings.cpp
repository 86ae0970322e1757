/*
 * Keeps Threadwell's eight ring slots and the uniform block the shader reads each frame. seed sets
 * the run's time offset and ring counter once. Each frame, copyFrame must come before writeRings,
 * because copyFrame replaces the whole block and would wipe the ring words. listen fills a slot
 * whenever a sound event qualifies.
 */
#include "places/vol1/ThreadwellRings.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace lum {
namespace {

// Byte offsets of Threadwell's own words in the uniform block.
constexpr std::size_t kHasPreviousOffset = 88;
// Each ring array holds eight 4-byte floats, so consecutive arrays sit 32 bytes apart.
constexpr std::size_t kAgeOffset = 1576;
constexpr std::size_t kScaleOffset = 1608;
constexpr std::size_t kStrengthOffset = 1640;
constexpr std::size_t kFilamentsOffset = 1672;
constexpr std::size_t kTurnOffset = 1704;

constexpr float kGoldenAngle = 2.3999631f;
constexpr float kFilamentCounts[4] = {5, 7, 9, 7};

// Copies the float's bytes into the block at a byte offset; the offset plus four must stay inside
// FrameUniforms.
void put(FrameUniforms& block, std::size_t offset, float value) {
  std::memcpy(reinterpret_cast<unsigned char*>(&block) + offset, &value, sizeof value);
}

}  // namespace

void ThreadwellRings::seed(std::uint32_t c, bool fixed) {
  if (fixed) {
    timeOffset_ = 0;
    counter_ = 0;
    return;
  }
  c ^= c << 13;
  c ^= c >> 17;
  c ^= c << 5;
  // Only the low 24 bits are used, scaled into [0, 1) and then by 600. For example, low bits of
  // 0x800000 give 0.5 × 600 = 300 s.
  timeOffset_ = static_cast<double>(static_cast<float>(c & 0xFFFFFFu) * 0x1p-24f) * 600.0;
  counter_ = c >> 16;
}

void ThreadwellRings::copyFrame(const FrameUniforms& frame) {
  block_ = frame;
  block_.time = frame.time + static_cast<float>(timeOffset_);
}

bool ThreadwellRings::listen(const Hearing& hearing, float s) {
  // Writing the strength test negated also rejects a NaN strength.
  if (hearing.paused || !hearing.onset || !(s >= kLaunchStrength) || hearing.seconds - lastRing_ < kRingGap) {
    return false;
  }
  // The earliest start, the lowest index among equal starts.
  ThreadwellRing& ring = *std::min_element(rings_.begin(), rings_.end(), [](const auto& a, const auto& b) {
    return a.start < b.start;
  });
  ring.start = hearing.seconds;
  // For example, s = 0.18 gives 0.34 + 0.22·ln 1.18 ≈ 0.376, so scale ≈ 1.545. The clamp reaches 1
  // once s is about 19.1.
  ring.strength = std::clamp(0.34f + 0.22f * std::log(1.0f + s), 0.34f, 1.0f);
  ring.scale = 1.15f + 1.05f * ring.strength;
  // Counters 0, 1, 2 and 3 give 5, 7, 9 and 7 filaments, and the pattern then repeats.
  ring.filaments = kFilamentCounts[counter_ % 4];
  ring.turn = static_cast<float>(counter_) * kGoldenAngle;
  lastRing_ = hearing.seconds;
  ++counter_;
  return true;
}

void ThreadwellRings::writeRings(double seconds, bool hasPrevious) {
  for (std::size_t k = 0; k < kRingCount; ++k) {
    const ThreadwellRing& ring = rings_[k];
    const double age = seconds - ring.start;
    // A ring that has never launched has an age near 1000 s, so it is written as −1 like an
    // expired one.
    put(block_, kAgeOffset + 4 * k, age >= 0 && age <= kRingLife ? static_cast<float>(age) : -1.0f);
    put(block_, kScaleOffset + 4 * k, ring.scale);
    put(block_, kStrengthOffset + 4 * k, ring.strength);
    put(block_, kFilamentsOffset + 4 * k, ring.filaments);
    put(block_, kTurnOffset + 4 * k, ring.turn);
  }
  put(block_, kHasPreviousOffset, hasPrevious ? 1.0f : 0.0f);
}

}  // namespace lum
