#pragma once
// The latch board: six latches in two rows of three (a sliding bolt, a hook, a door chain, a hasp, a gate latch
// that lifts and a turn button), each worked by its band of the music; behind each a little door with one of six
// friends, who hop when their latch is worked again. A knocker knocks on the beat on a big door that opens when
// the music swells, and behind it a mouse hops. The frame step sets targets and gives impulses; the movers are
// integrated in substeps of 1/240 s or less. All arithmetic is in doubles.
#include <array>
#include <cstdint>
#include <span>

#include "places/common/BandRiseFollower.h"

namespace lum {

struct LatchBoardInput {
  const float* bands = nullptr;
  std::size_t bandCount = 0;
  float peak = 0;  // the largest magnitude among the newest samples
  bool onset = false;
  bool kick = false;
  bool beatNow = false;
  std::int32_t section = 0;
  double rate = 0;  // beats a second
  double dt = 0;
};

// A running peak that decays but never below its floor, so the level against it never divides by 0.
struct LatchPeak {
  double decay = 4;
  double floor = 0.002;
  double peak = 0.002;
  // Follows `x` over `dt` and answers x against the peak, 0..1.
  double relative(double x, double dt);
};

struct LatchMover {
  double position = 0;
  double velocity = 0;
  double target = 0;
};

struct Latch {
  LatchMover mover;
  bool unlatched = false;
  double sinceMoved = 60;
  std::uint64_t moves = 0;
  double level = 0;
  double phase = 0;  // the wobble's phase, radians
  LatchPeak peak{4, 0.002, 0.002};
  double pending = -1;  // seconds until a section's work is done; below 0 none
  std::int32_t pendingMode = 0;
};

struct LittleDoor {
  LatchMover mover;  // opening 0 shut to 1.25 fully open
  double sinceOpened = 60;
  double openFor = 0;  // music seconds the door has stood open
  std::int32_t friendNumber = 0;
  std::int32_t friendSeen = -1;
  double waiting = 0;
  double bob = 0, bobSpeed = 0;
  double bobShown = 0, bobShownSpeed = 0, bobTarget = 0;
  double smoothLevel = 0;
  double idlePhase = 0;
};

// The door chain: eight points from the fixed anchor to the hook, joined by links of equal length and moved by
// Verlet steps.
struct LatchBoardChain {
  static constexpr double kLink = 0.4 / 7;
  static constexpr double kHookX = 0.36;
  static constexpr double kHookY = 0.12;
  std::array<double, 8> x{-0.02, 0.034286, 0.088571, 0.142857, 0.197143, 0.251429, 0.305714, 0.36};
  std::array<double, 8> y{0.12, 0.067934, 0.026180, 0.0030086, 0.0030086, 0.026180, 0.067934, 0.12};
  std::array<double, 8> previousX = x;
  std::array<double, 8> previousY = y;
  bool hooked = true;
  bool settled = true;
  double previousDt = 0;
};

struct LatchBoardCounts {
  std::uint64_t beats = 0, knocks = 0, hops = 0, sections = 0, doorChanges = 0, doorsOpened = 0, friendsBobbed = 0,
                friendsMoved = 0, waits = 0, shutAtLongest = 0;
  double longestWait = 0;
  double longestOpen = 0;
};

struct LatchBoardState {
  static constexpr std::size_t kLatches = 6;
  static constexpr double kSubstep = 1.0 / 240;
  enum Kind : std::size_t { bolt = 0, hook = 1, chain = 2, hasp = 3, gate = 4, button = 5 };
  enum class Wish { toggle, undo, doUp };

  std::array<Latch, kLatches> latches{};
  std::array<LittleDoor, kLatches> doors{};
  LatchBoardChain chainPoints;
  double gateLift = 0, gateSpeed = 0;
  double knockerHeight = 0, knockerSpeed = 0, knockStrength = 0, knockAge = 1;
  LatchMover bigDoor;  // the angle in radians, 0..1.4
  LatchMover mouseSpot;  // six places, wrapping at 6
  double hopHeight = 0, hopSpeed = 0, hopStrength = 0;
  LatchMover mouseLean;
  LatchMover mouseOut;  // 0 in, 1 out

  double sinceBeat = 60, sinceBeatShut = 60;
  double overall = 0;
  LatchPeak overallPeak{30, 0.002, 0.002};
  double relSmooth = 0, relInstant = 0;
  double silence = 60;
  double playing = 0;
  double midSway = 0;
  bool bigDoorOpen = false;
  double doorTimer = 0;
  double mouseMoveTimer = 0;
  std::uint32_t random = 0x1A7CB0A2u;
  BandRiseFollower rises;
  LatchBoardCounts counts;

  // The starting values before the chain has settled.
  struct Unsettled {};
  explicit LatchBoardState(Unsettled) {}
  // Lays the chain on its hook and lets it settle for three seconds.
  LatchBoardState() { resetBoard(); }

  // The starting values, the chain settled on its hook.
  void resetBoard();
  // Shuffles the friends and draws the phases, the mouse and the timers from `seed` (0 takes the board's own).
  void seed(std::uint32_t seed);
  void step(const LatchBoardInput& input);
  // Everything that moves between frames, over `dt` of at most 1/240 s.
  void substep(double dt);
  // Moves the chain by one Verlet step, pushed along its own motion by `push`.
  void swingChain(double push, double dt);
  // Lets the friends behind the shut doors change places when one would show again.
  void reshuffleFriends();

  // The next draw in 0..1 (single precision, as the shuffles take it).
  float draw();
  // The band group of latch `i` among `count` bands: from (i + 1) eighths up to (i + 2) eighths, the top two
  // eighths for the last latch.
  static std::array<std::size_t, 2> bandGroup(std::size_t i, std::size_t count);
  double wobble(std::size_t i) const;
  // Whether latch `i` stands open enough for its door to open.
  bool openEnough(std::size_t i) const;

 private:
  bool workLatch(std::size_t i, Wish wish, bool byBand);
  void sectionEvent(std::int32_t kind, double rate);
  std::int32_t doorToShut(double rate) const;
  void openBigDoor();
  void shutBigDoor();
  void beatImpulses(double rate);
  void followBands(std::span<const float> bands, double dt);
  void followOverall(std::span<const float> bands, double dt);
  void stepDoor(std::size_t i, double dt);
  void moveLatches(double dt);
  void moveKnockerAndMouse(double dt);
};

}  // namespace lum
