#pragma once
// The ring stacker's simulation: six wooden rings, largest first, and a ball put onto a peg one per beat while
// the music plays, left standing and bouncing with the music, taken off again one per beat (ball first) and
// laid on the floor, left resting, and round again. The stack squashes and sways on the beat follower's grid;
// pieces on the floor hop, rock, glow and blink to their bands and now and then scoot to a new spot.
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "places/vol7/BeatFollower.h"

namespace lum {

struct RingStackerPiece {
  float x = 0;
  float y = 0;  // up
  float tilt = 0;
  bool onPeg = true;
  float depth = 0;  // floor depth over the floor's full depth; 0 on the peg
};

// A spot on the floor: across, and depth (negative is farther back).
struct FloorSpot {
  float x = 0;
  float z = 0;
};

struct RingStackerGlide {
  FloorSpot from;
  FloorSpot to;
  float t = 1;  // 1 = arrived
  float arc = 0;
};

struct RingStackerInput {
  double dt = 0;
  double beats = 0;
  double rate = 0;
  double trackerBeats = 0;
  bool trackerLocked = false;
  bool onset = false;
  bool kick = false;
  std::int32_t section = 0;
  bool paused = false;
  float loudness = 0;
  std::span<const float> bands;
};

// A level held against its slowly falling peak: the value over the peak, within 0..1.
struct PeakFollower {
  float decay = 1;  // seconds
  float floor = 0.02f;
  float peak = 0.02f;
  float follow(float value, float dt);
};

class RingStackerState {
 public:
  static constexpr int kPieces = 7;
  static constexpr int kBall = 6;
  static constexpr std::size_t kBlockFloats = 64;
  enum Phase : std::int32_t { Stacking = 0, Stacked = 1, Unstacking = 2, Resting = 3 };

  explicit RingStackerState(std::uint32_t seed);

  void step(const RingStackerInput& input);
  // Floats 3 onward of the block; the view frame (0..2) is the caller's.
  void fillBlock(std::span<float, kBlockFloats> block) const;

  const std::array<RingStackerPiece, kPieces>& pieces() const { return pieces_; }
  Phase phase() const { return phase_; }
  std::int32_t moving() const { return moving_; }
  float playing() const { return playing_; }
  double beatTotal() const { return beatTotal_; }
  std::uint32_t scoots() const { return scoots_; }

 private:
  float draw();
  float clearance(int piece, FloorSpot spot) const;
  float pathClearance(int piece, FloorSpot from, FloorSpot to) const;
  FloorSpot bestSpot(int piece);
  bool counted(int other, int piece) const;
  void layOnFloor(int piece, FloorSpot spot);
  void planFloorSpots();
  void advanceCycle(const RingStackerInput& input, bool newBeat);
  void startOntoPeg(int piece);
  void startOffPeg(int piece);
  void poseOntoPeg(int piece);
  void poseOffPeg(int piece);
  void followBands(std::span<const float> bands, float dt);
  void followSway(const RingStackerInput& input, float loudness, float dt);
  void standStack(float dt);
  void moveFloorPieces(float dt);
  void scoot();
  float pieceLevel(int piece) const;
  float ringsTop() const;

  std::array<RingStackerPiece, kPieces> pieces_{};
  std::array<RingStackerGlide, kPieces> glides_{};
  std::array<FloorSpot, kPieces> floor_{};
  std::array<FloorSpot, kPieces> floorSpot_{};
  std::array<bool, kPieces> planned_{};
  std::uint32_t random_ = 0;
  Phase phase_ = Stacking;
  std::int32_t next_ = 0;
  std::int32_t moving_ = -1;
  bool toPeg_ = false;
  RingStackerPiece moveFrom_;  // the piece as the move began
  float progress_ = 0;
  float duration_ = 1;
  float pegShare_ = 1;
  float carryHeight_ = 0;
  float stackTop_ = 0;
  bool carrySkipped_ = false;
  std::array<float, kPieces> targetDepth_{};
  float phaseBeats_ = 0;
  std::array<float, 6> band_{};
  std::array<PeakFollower, 6> bandPeaks_{};
  float level_ = 0;
  PeakFollower levelPeak_{8, 0.02f, 0.02f};
  float playing_ = 0;
  float swayAmp_ = 0;
  double swayPhase_ = 0;
  float squash_ = 1;
  float pegWobble_ = 0;
  std::array<float, 6> bounce_{};
  std::array<float, kPieces> hop_{};
  std::array<float, kPieces> glow_{};
  std::array<float, kPieces> blink_{};
  std::array<float, kPieces> blinkShown_{};
  std::array<double, kPieces> lastScoot_{};
  double beatTotal_ = 0;
  double lastBeats_ = 0;
  bool beatsValid_ = false;
  BeatFollower follower_;
  std::uint32_t scoots_ = 0;
};

}  // namespace lum
