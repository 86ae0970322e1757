#pragma once
// Terminal B's suitcases: up to 140 cases walking along ten straight lanes of the concourse floor, as if pulled
// by travellers who step with the beat. They move only while music plays, at a pace set by the beat rate, never
// closer than a fixed gap to the case ahead, and leave at the lane's far end while new ones come in at the near
// end; the louder the music, the more cases. `pack` turns them into the buffer the live passes draw: an index of
// the lanes, a placement for every case, and for a few cases a leash (a strap with a hand loop and a clip) as a
// list of round segments under bounding boxes.
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace lum {

// One lane of the floor, by its lane value; even lanes walk toward the high end, odd lanes toward the low end.
struct TerminalLane {
  float value = 0;
  float direction = 1;
  float low = 0;
  float high = 0;
  // The end a case comes in at.
  float entry() const { return direction > 0 ? low : high; }
};

// A floor point of the concourse (x and z on the floor, y up), or a placement's rows.
using TerminalPoint = std::array<float, 3>;
using TerminalFrame = std::array<std::array<float, 4>, 3>;

struct TerminalCase {
  std::uint8_t active = 0;
  std::int32_t lane = 0;
  float position = 0;
  std::uint32_t look = 0;    // 0..7, which suitcase it is
  std::int32_t handle = 0;   // 0 upright, 1 tilted on its wheels, 2 carried
  float speed = 1.0f;        // 0.88..1.12, its traveller's pace
  float size = 1.0f;         // 0.8..1.08
  std::uint8_t tall = 1;
  std::uint32_t seed = 0;    // the number its traits were drawn from

  void pickTraits(std::uint32_t n);
  // The case's placement at the beat clock: three rows turning its own coordinates into the concourse's.
  TerminalFrame pose(double beatClock) const;
};

class TerminalCases {
 public:
  static constexpr int kSlots = 140;
  static constexpr int kLanes = 10;
  static constexpr int kFirstCases = 84;
  static constexpr float kGap = 1.9f;
  static constexpr int kSegmentsALeash = 41;
  static constexpr std::size_t kBufferBytes = 197296;
  static constexpr std::size_t kLaneRows = 0, kCounts = 160, kCaseRecords = 176, kLeashRecords = 9136,
                               kSegmentRecords = 13616;

  static const std::array<TerminalLane, kLanes>& lanes();
  // The floor point of lane value `value` at `position` along the lane.
  static TerminalPoint lanePoint(float value, float position);

  // Places the first 84 cases from the place's seed.
  void fill(std::uint32_t seed);
  // One frame: the cases walk while music plays, the slowest-ahead rule keeps their gaps, and one case may
  // come in when fewer walk than the level asks for.
  void step(float level, bool playing, double beat, double dt);
  // Writes the suitcases' buffer (kBufferBytes) and answers the bytes used.
  std::size_t pack(std::span<std::uint8_t, kBufferBytes> out, double beatClock, bool leashEverywhere,
                   bool leaveCasesOut) const;
  int afoot() const;
  // How many cases the music asks for: more the louder it plays, none in silence.
  static int casesWanted(float level, bool playing);

  std::array<TerminalCase, kSlots> slots{};
  std::uint32_t comeIn = 0;
  std::uint32_t goneOut = 0;
  double previousBeat = 0;
  bool previousBeatKnown = false;
  double beatRate = 0;
  double walk = 0;
  double sinceArrival = 1e9;
  std::uint32_t seed = 0;

 private:
  bool laneClear(int lane, float position) const;
  void arrive();
};

// The strap's frame: the traveller's frame K followed by the move that carries the strap's resting ends to the
// swayed hand and clip.
TerminalFrame terminalLeashFrame(const TerminalFrame& traveller, const TerminalPoint& handSway,
                                 const TerminalPoint& clipSway);
// Which of the 16 sags (0..15) keeps the strap's length nearest its resting length for the sways.
int terminalLeashSag(const TerminalPoint& handSway, const TerminalPoint& clipSway);

}  // namespace lum
