/*
 * Simulates the suitcases on ten fixed lanes. `fill` wipes the whole object and scatters the first
 * cases. `step` is then called once per frame: it follows the beat rate, moves each active case
 * forward without closing its gap to the case ahead, retires cases past a lane end and calls
 * `arrive` for at most one newcomer. Every lane choice, position and trait comes from `draw` on a
 * seed plus a counter, so the same place seed gives the same first cases.
 */
#include "places/vol5/TerminalCases.h"

#include <algorithm>
#include <cmath>

#include "places/common/JourneyHash.h"

namespace lum {

namespace {

constexpr float kAcross = 0.9284767f;  // 1 / sqrt(1.16): the lanes run askew to the hall's axes
constexpr std::uint32_t kMixer = 747796405u;
constexpr std::uint32_t kFirstLaneSalt = 1739942256u, kFirstPlaceSalt = 336311413u, kArrivalSalt = 2891348798u,
                        kLookSalt = 1487717955u, kHandleSalt = 84087112u, kTallSalt = 3059498332u,
                        kSpeedSalt = 2975423565u, kSizeSalt = 168161879u;
constexpr int kMostAttempts = 4000;
constexpr double kArrivalSpacing = 0.4;
constexpr double kWalkSeconds = 0.6;
constexpr double kFollowSeconds = 0.5;  // the beat rate follows with a share of 1 - exp(-2 dt)
constexpr float kShareOfStride = 0.72f;

float draw(std::uint32_t n, std::uint32_t salt) { return journeyUnit(n * kMixer + salt); }

// Ten times the draw, truncated; the min keeps a draw of exactly 1 on lane 9 instead of an
// out-of-range 10.
int laneDrawn(std::uint32_t n, std::uint32_t salt) { return std::min(9, int(10 * draw(n, salt))); }

// The high end is the nearer of two limits. Worked for value 1.5: q ≈ 1.616, low ≈ -51.84, and
// high takes the second term, ≈ 15.90, over the first, ≈ 102.6.
TerminalLane laneOf(float value, float direction) {
  const float q = value / kAcross;
  const float low = kAcross * (0.4f * (q - 11) - 52.084f);
  const float high = std::min(kAcross * (34.8f - q + 11) / 0.4f, kAcross * (0.4f * (q - 11) + 20.88f));
  return {value, direction, low, high};
}

}  // namespace

const std::array<TerminalLane, TerminalCases::kLanes>& TerminalCases::lanes() {
  static const std::array<TerminalLane, kLanes> all = {
      laneOf(1.5f, 1),  laneOf(3.1f, -1), laneOf(4.7f, 1),  laneOf(14.9f, -1), laneOf(16.4f, 1),
      laneOf(17.9f, -1), laneOf(19.4f, 1), laneOf(20.9f, -1), laneOf(22.4f, 1), laneOf(23.9f, -1)};
  return all;
}

// A rotation plus offset: since kAcross² × 1.16 = 1, one unit of `position` moves the point one
// unit along (kAcross, 0, 0.4 kAcross), and kAcross·(x + 0.4 z) gives `position` back.
TerminalPoint TerminalCases::lanePoint(float value, float position) {
  const float across = value / kAcross - 11;
  const float along = position / kAcross;
  return {(along - 0.4f * across) / 1.16f, 0.0f, (across + 0.4f * along) / 1.16f};
}

void TerminalCase::pickTraits(std::uint32_t n) {
  seed = n;
  const float u = draw(n, kLookSalt);
  // Draws from 0.76 up split into six bands of 0.04 for looks 2..7: u = 0.9 gives floor(0.14 /
  // 0.24 × 6) = 3, so look 5; the min keeps u near 1 at 7.
  look = u < 0.64f ? 0u : u < 0.76f ? 1u : 2u + std::uint32_t(std::min(5.0f, std::floor((u - 0.64f - 0.12f) / 0.24f * 6)));
  const float h = draw(n, kHandleSalt);
  handle = h < 0.45f ? 0 : h < 0.8f ? 1 : 2;
  tall = draw(n, kTallSalt) < 0.75f ? 1 : 0;
  speed = 0.88f + 0.24f * draw(n, kSpeedSalt);
  size = 0.8f + 0.28f * draw(n, kSizeSalt);
}

bool TerminalCases::laneClear(int lane, float position) const {
  return std::none_of(slots.begin(), slots.end(), [&](const TerminalCase& c) {
    return c.active != 0 && c.lane == lane && std::fabs(c.position - position) < kGap;
  });
}

int TerminalCases::afoot() const {
  return int(std::count_if(slots.begin(), slots.end(), [](const TerminalCase& c) { return c.active != 0; }));
}

// Runs from 63 cases at level 0 to all 140 at level 1: level 0.5 asks for lround(101.5) = 102.
int TerminalCases::casesWanted(float level, bool playing) {
  return playing ? int(std::lround(kSlots * (0.45 + 0.55 * std::clamp(double(level), 0.0, 1.0)))) : 0;
}

void TerminalCases::fill(std::uint32_t placeSeed) {
  *this = TerminalCases{};
  seed = placeSeed;
  // Stops at 84 placed cases or 4000 tries; a rejected try still uses up its counter value.
  for (int attempt = 0; attempt < kMostAttempts && comeIn < std::uint32_t(kFirstCases); ++attempt) {
    const std::uint32_t n = placeSeed + std::uint32_t(attempt);
    const int lane = laneDrawn(n, kFirstLaneSalt);
    const TerminalLane& l = lanes()[std::size_t(lane)];
    const float position = l.low + draw(n, kFirstPlaceSalt) * (l.high - l.low);
    if (!laneClear(lane, position)) continue;
    TerminalCase& slot = slots[comeIn];
    slot.active = 1;
    slot.lane = lane;
    slot.position = position;
    // Traits come from comeIn + placeSeed, the numbering `arrive` continues, not from the try's
    // counter.
    slot.pickTraits(comeIn + placeSeed);
    ++comeIn;
  }
}

void TerminalCases::arrive() {
  const std::uint32_t n = comeIn + seed;
  const int first = laneDrawn(n, kArrivalSalt);
  for (int j = 0; j < kLanes; ++j) {
    const int lane = (first + j) % kLanes;
    const float entry = lanes()[std::size_t(lane)].entry();
    // When no lane's entry end is clear, nothing arrives and sinceArrival keeps growing, so the
    // next step tries again.
    if (!laneClear(lane, entry)) continue;
    const auto free = std::find_if(slots.begin(), slots.end(), [](const TerminalCase& c) { return c.active == 0; });
    if (free == slots.end()) return;
    *free = TerminalCase{};
    free->active = 1;
    free->lane = lane;
    free->position = entry;
    free->pickTraits(n);
    ++comeIn;
    sinceArrival = 0;
    return;
  }
}

void TerminalCases::step(float level, bool playing, double beat, double dt) {
  if (std::isfinite(beat)) {
    const double moved = beat - previousBeat;
    // Only forward moves under one beat count, so a jump back leaves beatRate alone while
    // previousBeat still resets. At 60 frames a second and 2 beats a second, moved ≈ 0.033 and
    // beatRate closes about 3.3% of its distance to 2.
    if (previousBeatKnown && dt > 0 && moved > 0 && moved < 1) {
      beatRate += (moved / dt - beatRate) * (1 - std::exp(-dt / kFollowSeconds));
    }
    previousBeat = beat;
    previousBeatKnown = true;
  }
  if (!(dt > 0)) return;
  walk += ((playing ? 1.0 : 0.0) - walk) * (1 - std::exp(-dt / kWalkSeconds));
  const double pace = walk * beatRate;
  const float stride = float(pace * dt);
  // Positions from before this frame's moves, so each case's room is measured against where the
  // others stood, whatever their slot order.
  std::array<float, kSlots> stood{};
  for (std::size_t i = 0; i < slots.size(); ++i) stood[i] = slots[i].position;
  for (std::size_t i = 0; i < slots.size(); ++i) {
    TerminalCase& c = slots[i];
    if (c.active == 0) continue;
    const TerminalLane& lane = lanes()[std::size_t(c.lane)];
    float gap = 1e9f;
    for (std::size_t j = 0; j < slots.size(); ++j) {
      const float ahead = lane.direction * (stood[j] - stood[i]);
      // A case already closer than kGap gets a negative room, and the max below holds it still
      // rather than stepping it back.
      if (j != i && slots[j].active != 0 && slots[j].lane == c.lane && ahead > 0) gap = std::min(gap, ahead - kGap);
    }
    const float want = kShareOfStride * c.speed * stride;
    c.position += lane.direction * std::max(0.0f, std::min(gap, want));
    if (c.position > lane.high || c.position < lane.low) {
      c.active = 0;
      ++goneOut;
    }
  }
  // Counts beats walked since the last arrival; its start of 1e9 lets the first arrival come at
  // once.
  sinceArrival += pace * dt;
  if (afoot() < casesWanted(level, playing) && sinceArrival >= kArrivalSpacing) arrive();
}

}  // namespace lum
