#pragma once
// What the music marks on the cave wall, worked out on the processor each frame: two clubs that strike the rock
// every second beat where the kicks usually fall in the beat (throwing dust on accented strikes), stencils of
// hands and shapes blown on in four puffs of paint, one a beat, and the loudness accent the horses rear on.
#include <array>
#include <cstdint>

#include "places/vol3/cave/CaveHands.h"

namespace lum {

// One frame as the marks hear it.
struct CaveMarkFrame {
  double clock = 0;
  double dt = 0;
  double beats = 0;
  double rate = 0;         // beats a second
  double bandLevel = 0;    // this frame's mean band level
  double pitch = 0.5;      // 0 for a low melody note to 1 for a high one
  float aspect = 1;
  float kickStrength = 0;
  bool kick = false;
  bool onset = false;
  bool paused = false;
  bool wallReady = false;
  bool trackerBeat = false;
  bool live = false;
};

// The spray block the paint and mist shaders read: a head, then four stencil slots (0 and 1 wide stencils, 2
// and 3 hands), each with its placement (x, y, angle, scale), state (start, kind, mirrored, active), colour
// (r, g, b, seed) and four puff times (−1 for a puff not yet blown).
struct CaveSpray {
  std::array<float, 4> head{};  // clock, last frame's clock, aspect, 0
  std::array<std::array<float, 4>, 4> placement{};
  std::array<std::array<float, 4>, 4> state{};
  std::array<std::array<float, 4>, 4> colour{};
  std::array<std::array<float, 4>, 4> puffs{};
};
static_assert(sizeof(CaveSpray) == 272);

// Whether a slot's droplets can show this frame: the slot is active and its latest blown puff is still in the
// air. Its droplets are drawn only then; the shaders would drop every one of them otherwise.
bool caveSlotSpraying(const CaveSpray& spray, int slot);

// Where the clubs struck with an accent, and when.
struct CaveDust {
  std::array<std::array<float, 4>, 2> impact{};
  std::array<float, 4> tail{};  // clock, aspect, 0, 0
};
static_assert(sizeof(CaveDust) == 48);

struct CaveClubs {
  std::array<std::array<float, 4>, 2> base{};
  std::array<std::array<float, 4>, 2> tip{};
};

struct CaveMarkSeeds {
  std::uint32_t handBase = 0;
  std::uint32_t handCounter = 0;
  std::uint32_t wideCounter = 0;
};

class CaveMarks {
 public:
  explicit CaveMarks(const CaveMarkSeeds& seeds, bool beatLog = false);

  void hear(const CaveMarkFrame& frame);

  double loudRatio() const { return loudRatio_; }
  bool accentNow() const { return accentNow_; }
  double kickOffset() const;
  double lastStrike() const { return lastStrike_; }
  double strikeStart(int club) const { return strikeStart_[club]; }
  bool anyStencil() const;
  const CaveSpray& spray() const { return spray_; }
  const CaveDust& dust() const { return dust_; }
  const CaveClubs& clubs() const { return clubs_; }
  std::uint32_t wideCounter() const { return wideCounter_; }

 private:
  void followBands(const CaveMarkFrame& frame);
  void followKicks(const CaveMarkFrame& frame);
  void scheduleStrike(const CaveMarkFrame& frame);
  void logBeats(const CaveMarkFrame& frame);
  void findAccent(const CaveMarkFrame& frame);
  void swingClub(int club, const CaveMarkFrame& frame);
  void puff(const CaveMarkFrame& frame, bool newBeat);
  void startWide(const CaveMarkFrame& frame);
  void startHands(const CaveMarkFrame& frame);
  void startSlot(int slot, double clock, std::array<float, 4> placement, float kind, bool mirrored,
                 std::array<float, 4> colour);
  int freeSlot(int first) const;

  bool beatLog_ = false;
  double bandMean_ = 0;
  double loudRatio_ = 1;
  bool accentNow_ = false;
  bool pendingMark_ = false;
  double lastAccent_ = -1e9;
  double kickCos_ = 0, kickSin_ = 0, lastKick_ = 0;
  double lastStrike_ = -1e9;
  std::array<double, 2> strikeStart_{-1, -1};
  std::array<bool, 2> hitDone_{true, true};
  std::array<bool, 2> markDue_{false, false};
  double lastClockBeat_ = -1e9;
  double lastBeat_ = -1e9;
  double baseAngle_ = 0;
  double lastBar_ = -1e9;
  double lastHandBar_ = -1e9;
  std::uint32_t wideCounter_ = 0;
  std::uint32_t handCounter_ = 0;
  std::uint32_t handBase_ = 0;
  CaveHandPlaces handPlaces_;
  double lastClock_ = 0;
  CaveSpray spray_;
  CaveDust dust_;
  CaveClubs clubs_;
};

}  // namespace lum
