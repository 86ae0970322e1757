#pragma once
// Where the cousins sit and when they stir: rows of six seats behind one another with an aisle down the middle,
// the cinema's floor handed to the outing planner, the waits between outings and between the moments the
// audience raise their phones, who gets up next, and how the phones fade in and out.
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "places/vol1/cousins/OutingPath.h"

namespace lum {

struct HairSeat {
  float x = 0;
  float y = 0;
  float z = 0;
  float yaw = 0;
  std::uint32_t head = 0;
};

struct HairRows {
  static constexpr std::uint32_t kAcross = 6;
  static constexpr float kFirstRowZ = 28;
  static constexpr float kRowSpacing = 9;
  static constexpr float kHeadY = 5;
};

// Head k's seat: row k / 6, place k mod 6, the rows running back from the screen.
HairSeat hairSeat(std::uint32_t head);
std::vector<HairSeat> hairSeats(std::uint32_t heads);

// The floor the outings walk: one depth per row of `heads`, walkways 6 in front of the first and behind the last,
// aisles at -16, 0 and 16, doors at +-20. No heads: an empty floor.
OutingLayout hairRows(std::uint32_t heads);

// Seconds to the next outing after `outings` of them: `firstWait` before the first when given, otherwise 60 to
// 150 drawn from the count.
double hairOutingGap(std::uint32_t outings, std::optional<double> firstWait);
// Seconds until the phones go up after `raisings` times: `firstWait` before the first when given, otherwise 120
// to 300 drawn from the count.
double hairPhonesGap(std::uint32_t raisings, std::optional<double> firstWait);

// The draw that picks who leaves on outing number `outings`.
std::uint32_t hairOutingDraw(std::uint32_t outings);
// The first head from draw mod heads onwards (wrapping) that is awake; nothing when all sleep or there are none.
std::optional<std::uint32_t> hairWhoLeaves(std::uint32_t draw, std::span<const bool> asleep);

// When the next cousin gets up. Consulted only while nobody is out: the first call draws the wait, and once it
// has passed the first waking head from the outing's draw leaves, its walk planned on the cinema's floor.
struct HairOutingSchedule {
  double next = -1;  // seconds on the caller's clock; -1 until the first wait is drawn
  std::uint32_t outings = 0;

  // The head that leaves now, with `walk` planned for it; nothing otherwise (when every head sleeps the
  // outing is spent and the next wait drawn). `asleep` holds one flag a head.
  std::optional<std::uint32_t> leave(double now, std::span<const bool> asleep, std::optional<double> firstWait,
                                     OutingPath& walk);
  // The walker is back in its seat at `now`: draws the wait for the next outing and answers it.
  double back(double now, std::optional<double> firstWait);
};

enum class HairPhoneChange { none, raised, lowered };

// When the audience's phones are up: they go up after a wait and stay up for 24 beats of the music, or until the
// beat runs backwards (a new song), then the next wait begins.
struct HairPhoneSchedule {
  static constexpr double kBeatsUp = 24;

  double next = -1;  // seconds on the caller's clock; -1 until the first wait is drawn
  double upBeat = 0;
  std::uint32_t raisings = 0;
  bool up = false;

  // Moves the schedule to `now` (seconds) at beat position `beat`; `firstWait` as for hairPhonesGap.
  HairPhoneChange step(double now, double beat, std::optional<double> firstWait);
};

struct HairSway {
  float lean = 0;  // about the front-to-back axis, radians
  float turn = 0;  // about the vertical
  float nod = 0;   // about the side-to-side axis
};

// How head `head` sways at `seconds` and beat position `beat`: a slow drift of its own, and while music is heard
// (`presence` 0 to 1) a nod every two or four beats at its own phase and depth. A sleeping head (`sleepWeight` 1)
// is still.
HairSway hairSway(std::uint32_t head, double seconds, double beat, float presence, float sleepWeight);

// How far the phones are up, `beats` after they were raised: in over the first half beat, out over the last of
// their 24 beats, 0 outside.
float hairPhoneFade(double beats);

}  // namespace lum
