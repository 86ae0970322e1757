#pragma once
// Tells a toy, frame by frame, when to act on the beat. A grid of lines is laid over the music's beat position,
// the tempo folded by powers of two so that lines come at about 120 a minute, and the follower fires once per
// line (a little early when asked for a lead). It follows the beat tracker's own position while the tracker is
// locked and moving, the hearing's beat clock otherwise, and with no tempo at all fires on a kick. When a line
// spans several beats, the beat that is steadily the strongest within the span becomes the line's beat.
#include <array>
#include <cstdint>

namespace lum {

struct BeatInput {
  double beats = 0;         // the hearing's beat clock
  double rate = 0;          // beats a second, 0 when not finite
  double trackerBeats = 0;  // the beat tracker's position, 0 when not finite
  bool trackerLocked = false;
  double strength = 0;  // how much this frame sounds like a beat, at least 0
  bool fallbackEvent = false;  // fired on when there is no grid (the toys pass the kick)
  double dt = 0;
};

struct GridReading {
  double position = 0;  // lines passed plus the phase within the current line
  double rate = 0;      // lines a second
  std::int32_t octave = 0;
};

struct BeatGrid {
  bool started = false;
  std::int32_t octave = 0;  // -2..2: a line every 2^-octave beats
  double lineAt = 0;
  double nextLineAt = 1;
  double segmentFrom = 0;
  double segmentPhase = 0;
  double lineCount = 0;
  std::array<double, 4> slots{};  // smoothed strength of each beat within a line's span
  std::int32_t leadingSlot = 0;
  std::int32_t leadingRuns = 0;
  double heldBeat = 0;
  bool holding = false;
  double heldStrength = 0;

  GridReading advance(double position, double rate, double strength);
  void weighHeldBeat();

 private:
  std::int32_t wantedOctave(double rate) const;
  void clearWeighing();
  void restart(double position, double rate);
  void gather(double position, double strength);
  void coarsenOnTheSpot(double position, std::int32_t wanted);
  void crossLines(double position, double rate);
  double phaseAt(double position) const;
};

struct BeatFollower {
  BeatGrid grid;
  bool trackerLive = false;
  bool rateValid = false;
  double lastTrackerForRate = 0;
  double trackerRate = 0;
  GridReading reading;
  bool armed = false;
  double lastFiredLine = 0;
  bool gridLive = false;
  double sinceFire = 1000;
  double lastTrackerBeats = -1e300;
  double sinceTrackerMoved = 0;

  // Advances one frame; true on the frame it fires. `lead` is how many seconds ahead of a line to fire.
  bool step(const BeatInput& input, double lead);

 private:
  void measureTrackerRate(double trackerBeats, double dt);
  bool fireOnGrid(double lead, double dt);
};

}  // namespace lum
