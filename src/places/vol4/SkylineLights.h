#pragma once
// What the music has done to the Skyline lately, kept for its shaders: four eased levels (low, middle and high
// bands and the overall sound) with peak-hold marks, the glow of the sky over the city, and a ring of the last
// twelve events (kicks, new sounds and hats) that light windows as they ripple out. A plain value, stepped once
// a frame by the place.
#include <array>
#include <cstdint>

namespace lum {

struct SkylineEvent {
  float age = 1e6f;  // seconds; long past until the slot is first used
  std::uint32_t seed = 0;  // 24 bits, where the event lights the city
  float scale = 0;
  float level = 0;
};

// One row of the shader values per recent event: (age, seed, scale, level).
using SkylineEventRows = std::array<std::array<float, 4>, 12>;

struct SkylineLights {
  static constexpr std::size_t kEvents = 12;
  // An event this old or older no longer lights anything.
  static constexpr float kEventLife = 2.0f;

  std::array<float, 4> levels{};  // low, middle, high, sound level, each 0 to 1
  std::array<float, 4> holds{};  // each level's peak-hold mark
  std::array<float, 4> holdTimes{};  // seconds since each mark was last pushed up
  float glow = 0.05f;
  std::array<SkylineEvent, kEvents> events{};
  std::uint32_t eventCount = 0;  // the next event goes to slot eventCount mod 12

  // `in` holds the frame's low, middle, high and sound levels.
  void step(const std::array<float, 4>& in, bool kick, bool onset, bool hat, double dt);
  // The events younger than kEventLife, newest first; answers how many rows were written.
  std::uint32_t recent(SkylineEventRows& rows) const;
  // How much the recent events brighten the city now.
  float flash() const;
};

// One event's share of the flash at `age` seconds: eight pulses 25 ms apart, each a 30 ms smooth rise and a
// 0.3 s fall, averaged, so that a hit ripples up over about 0.2 s.
float flashEnvelope(float age);

// The 24-bit seed of the n-th event.
std::uint32_t skylineEventSeed(std::uint32_t n);

}  // namespace lum
