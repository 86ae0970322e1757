/*
 * Seats the audience, lays out the floor their outings walk, and times the outings and phone
 * raisings. Each wait and each pick comes from a count scrambled through a small integer mix, so
 * the same count always gives the same wait or the same pick. HairOutingSchedule::leave draws a
 * head with hairOutingDraw once its wait has passed, skips sleepers through hairWhoLeaves, and
 * plans the walk from hairSeat and hairRows; back then draws the wait for the next outing.
 * HairPhoneSchedule::step keeps its own clock in the same way, and hairSway and hairPhoneFade are
 * pure functions of head, time and beat.
 */
#include "places/vol1/cousins/HairAudience.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace lum {
namespace {

// Six places across with none at 0, which keeps the middle aisle clear; head k takes kPlaceX[k %
// 6].
constexpr float kPlaceX[HairRows::kAcross] = {-12, -8, -4, 4, 8, 12};
constexpr float kWalkwayMargin = 6;
constexpr double kPhoneBeats = 24;

// Scrambles a count into a fraction of 0..1 through the multiply-and-shift mix the audience's draws share.
double countFraction(std::uint32_t count, std::uint32_t times, std::uint32_t plus) {
  std::uint32_t h = count * times + plus;
  h ^= h >> 16;
  h *= 0x7FEB352Du;
  h ^= h >> 15;
  // Keeps the low 16 bits, so the result lies in [0, 1) in steps of 1/65536 and never reaches 1.
  return static_cast<double>(h % 65536u) / 65536.0;
}

}  // namespace

// Example: head 7 is row 1, place 1, so x = -8 and z = 28 + 9 = 37.
HairSeat hairSeat(std::uint32_t head) {
  const std::uint32_t row = head / HairRows::kAcross;
  HairSeat seat;
  seat.x = kPlaceX[head % HairRows::kAcross];
  seat.y = HairRows::kHeadY;
  seat.z = HairRows::kFirstRowZ + HairRows::kRowSpacing * static_cast<float>(row);
  seat.head = head;
  return seat;
}

std::vector<HairSeat> hairSeats(std::uint32_t heads) {
  std::vector<HairSeat> seats;
  seats.reserve(heads);
  for (std::uint32_t k = 0; k < heads; ++k) seats.push_back(hairSeat(k));
  return seats;
}

OutingLayout hairRows(std::uint32_t heads) {
  OutingLayout layout;
  if (heads == 0) return layout;
  // Rows round up: 7 heads make 2 rows at depths 28 and 37, which puts the walkways at 22 and 43.
  const std::uint32_t rows = (heads + HairRows::kAcross - 1) / HairRows::kAcross;
  for (std::uint32_t r = 0; r < rows; ++r) {
    layout.rowDepths.push_back(HairRows::kFirstRowZ + HairRows::kRowSpacing * static_cast<float>(r));
  }
  layout.firstWalkwayZ = layout.rowDepths.front() - kWalkwayMargin;
  layout.exitWalkwayZ = layout.rowDepths.back() + kWalkwayMargin;
  layout.aisleX = {-16, 0, 16};
  layout.doorX = 20;
  return layout;
}

double hairOutingGap(std::uint32_t outings, std::optional<double> firstWait) {
  // The first wait applies only to outing 0 and only when it is positive; a zero or negative one
  // falls through to the drawn gap.
  if (outings == 0 && firstWait && *firstWait > 0) return *firstWait;
  // 60 plus 90 times a fraction in [0, 1), so the gaps run from 60 up to just under 150 seconds.
  return 60 + 90 * countFraction(outings, 0x9E3779B1u, 0x9E3779B9u);
}

double hairPhonesGap(std::uint32_t raisings, std::optional<double> firstWait) {
  if (raisings == 0 && firstWait && *firstWait > 0) return *firstWait;
  return 120 + 180 * countFraction(raisings, 0x27D4EB2Fu, 0x165667B1u);
}

std::uint32_t hairOutingDraw(std::uint32_t outings) {
  std::uint32_t h = 0x7F4A7C15u + outings * 0x9E3779B9u;
  h ^= h >> 15;
  h *= 0x2C1B3C6Du;
  h ^= h >> 12;
  return h;
}

std::optional<std::uint32_t> hairWhoLeaves(std::uint32_t draw, std::span<const bool> asleep) {
  const std::size_t n = asleep.size();
  for (std::size_t step = 0; step < n; ++step) {
    // Starts at draw mod n and steps forward with wrap: draw 13 over 6 heads tries 1, 2, 3, 4, 5,
    // 0. With n = 0 the loop never runs, so the modulus is never taken.
    const std::size_t i = (draw % n + step) % n;
    if (!asleep[i]) return static_cast<std::uint32_t>(i);
  }
  return std::nullopt;
}

std::optional<std::uint32_t> HairOutingSchedule::leave(double now, std::span<const bool> asleep,
                                                       std::optional<double> firstWait, OutingPath& walk) {
  // The first call only draws the wait, even a zero one, so nobody leaves on that call.
  if (next < 0) {
    next = now + hairOutingGap(outings, firstWait);
    return std::nullopt;
  }
  if (next > now) return std::nullopt;
  const std::uint32_t draw = hairOutingDraw(outings);
  // The count rises before the pick, so an outing spent because everyone sleeps still moves the
  // next gap and draw on.
  ++outings;
  const auto head = hairWhoLeaves(draw, asleep);
  if (!head) {
    next = now + hairOutingGap(outings, firstWait);
    return std::nullopt;
  }
  const HairSeat seat = hairSeat(*head);
  // The floor is sized from the number of flags, so its walkways bracket every seated row.
  const OutingLayout floor = hairRows(static_cast<std::uint32_t>(asleep.size()));
  walk.plan(floor, *head, seat.x, seat.z, *head / HairRows::kAcross, draw, now);
  return head;
}

double HairOutingSchedule::back(double now, std::optional<double> firstWait) {
  // leave has already counted the outing, so this gap is the one for the following outing.
  const double gap = hairOutingGap(outings, firstWait);
  next = now + gap;
  return gap;
}

HairPhoneChange HairPhoneSchedule::step(double now, double beat, std::optional<double> firstWait) {
  if (next < 0) next = now + hairPhonesGap(raisings, firstWait);
  if (!up) {
    if (next > now) return HairPhoneChange::none;
    up = true;
    upBeat = beat;
    ++raisings;
    return HairPhoneChange::raised;
  }
  // Beats since raising. A negative value means the beat ran backwards, and that lowers the phones
  // just as reaching 24 beats does.
  const double u = beat - upBeat;
  if (u >= 0 && u < kBeatsUp) return HairPhoneChange::none;
  up = false;
  // raisings was already counted on raising, so firstWait never applies after the first raising.
  next = now + hairPhonesGap(raisings, firstWait);
  return HairPhoneChange::lowered;
}

HairSway hairSway(std::uint32_t head, double seconds, double beat, float presence, float sleepWeight) {
  constexpr double kTwoPi = 2 * std::numbers::pi;
  // Per-head hash: each of the three phases takes ten bits, giving 1024 steps around the circle,
  // so a head keeps the same phases every frame.
  const std::uint32_t g = 0x27D4EB2Fu + head * 0x165667B1u;
  const std::uint32_t h = (g ^ (g >> 13)) * 0x4BF19F61u;
  const std::uint32_t v = h ^ (h >> 16);
  const double phase1 = kTwoPi * (v % 1024u) / 1024.0;
  const double phase2 = kTwoPi * ((v >> 10) % 1024u) / 1024.0;
  const double phase3 = kTwoPi * ((h >> 20) % 1024u) / 1024.0;
  std::uint32_t s = v * 0x85EBCA77u + 0xC2B2AE3Du;
  s ^= s >> 15;
  // Depth of the beat nod, from 0.5 to 1.5 times the base.
  const double amplitude = 1 + 0.5 * (2.0 * (s % 65536u) / 65535.0 - 1);
  const double slowChance = (((s * 1664525u + 7271263u) >> 8) % 65536u) / 65535.0;
  // About three heads in ten nod every four beats and the rest every two.
  const double period = slowChance < 0.3 ? 4 : 2;
  const double wave = std::sin(kTwoPi * (phase1 / kTwoPi - 0.11 + beat / period));
  // A sleepWeight of 1 zeroes all three angles, and 0.5 halves them.
  const double awake = 1.0 - sleepWeight;
  HairSway sway;
  sway.lean = static_cast<float>(awake * 0.02205 * std::sin(kTwoPi * 0.083 * seconds + phase1));
  sway.turn = static_cast<float>(awake * 0.05145 * std::sin(kTwoPi * 0.127 * seconds + phase2));
  sway.nod = static_cast<float>(awake * (0.0294 * std::sin(kTwoPi * 0.061 * seconds + phase3) +
                                         presence * amplitude * wave * 0.049));
  return sway;
}

float hairPhoneFade(double beats) {
  if (!(beats >= 0 && beats < kPhoneBeats)) return 0;
  // The ramp w reaches 1 half a beat after raising and falls back to 0 over the last half beat.
  // For example, beats 0.25 gives w = 0.5.
  const double w = std::clamp(std::min(beats, kPhoneBeats - beats) * 2, 0.0, 1.0);
  // 6w^5 - 15w^4 + 10w^3 eases both ends: w = 0.5 gives 0.5, and w of 0 or 1 gives 0 or 1.
  return static_cast<float>(w * w * w * (w * (6 * w - 15) + 10));
}

}  // namespace lum
