#pragma once
// The shape sorter's simulation. Four friends wait above a wooden box with four holes, bobbing to the music;
// kicks (or beats, when kicks stay away) send them hopping in one after the other, each with a loop on its way,
// and they drop through their holes. With all four inside the box bounces four beats, opens, the friends climb
// out, dance eight beats in one of three formations and walk to new places, and the cycle starts again.
// Everything is timed in the beats counted from the hearing's beat clock.
#include <array>
#include <cstdint>
#include <span>

namespace lum {

struct ShapeSorterInput {
  double dt = 0;
  double beats = 0;
  bool kick = false;
  std::int32_t section = 0;  // a one-frame event
  bool paused = false;
  float loudness = 0;
  std::span<const float> bands;
};

struct SorterPoint {
  float x = 0;
  float y = 0;
};

struct SorterFriend {
  enum Mode : std::uint8_t { Waiting, Hopping, Dropping, Inside, Out };
  std::uint8_t mode = Waiting;
  SorterPoint home;
  float homeTurn = 0;
  SorterPoint start;
  float startTurn = 0;
  double since = 0;
  SorterPoint pos;
  float turn = 0;
  float drop = 0;
  float size = 0.22f;
  bool landed = false;
};

// A running peak that falls away with its time constant and never drops below its floor.
struct SorterPeak {
  double seconds;
  double floor;
  double peak;
};

class ShapeSorterState {
 public:
  enum Phase : std::uint8_t { Dropping, Bouncing, Opening, ClimbingOut, Dancing, WalkingHome };
  static constexpr std::size_t kBlockFloats = 48;
  static constexpr float kMouthY = -0.01175f;
  static constexpr float kBottomY = -0.23275f;
  static constexpr float kAboveSize = 0.22f;
  static constexpr float kHoleSize = 0.0975f;

  explicit ShapeSorterState(std::uint32_t seed);

  void step(const ShapeSorterInput& input);
  // Floats 3 onward of the block; the view frame (0..2) is the caller's.
  void fillBlock(std::span<float, kBlockFloats> block) const;

  static float holeX(int k);
  // Where a friend at `at` looks to see the box's middle: 0.8 along the way there.
  static SorterPoint gazeOf(SorterPoint at);

  const std::array<SorterFriend, 4>& friends() const { return friends_; }
  std::uint8_t phase() const { return phase_; }
  std::uint32_t formation() const { return formation_; }
  double beatTotal() const { return beatTotal_; }
  float playing() const { return playing_; }
  float open() const { return open_; }
  float springPos() const { return springPos_; }
  float springSpeed() const { return springSpeed_; }
  float dropPulse() const { return dropPulse_; }
  float sectionPulse() const { return sectionPulse_; }
  float lookX() const { return lookX_; }
  float lookY() const { return lookY_; }
  const std::array<float, 4>& levels() const { return level_; }
  const std::array<float, 4>& flashes() const { return flash_; }

 private:
  // Listening: what the state derives from the hearing before the cycle; answers the drop trigger.
  bool listen(const ShapeSorterInput& input, double dt, bool& newBeat);
  void followLoudness(float loudness, double dt);
  void followQuarters(std::span<const float> bands, double dt);
  void stepPulses(double dt);
  void stepSpring(double dt);
  void stepHoles(double dt, bool newBeat);
  void look(double dt);

  // The cycle.
  void stepCycle(bool trigger, bool newBeat);
  void stepDropping(bool trigger);
  void openBox();
  void climbOut();
  void dance();
  void walkHome();
  void chooseHomes();
  SorterPoint bobPlace(int k) const;
  SorterPoint dancePlace(int k, double time) const;
  std::uint32_t draw();

  std::array<float, 4> level_{};
  std::array<float, 4> wiggle_{};
  std::array<float, 4> light_{};
  std::array<float, 4> lightMid_{};
  std::array<float, 4> flash_{};
  std::array<SorterPeak, 4> quarterPeak_;
  SorterPeak loudPeak_{8, 0.02, 0.02};
  double beatTotal_ = 0;
  double lastBeats_ = 0;
  bool haveBeats_ = false;
  double lastKickBeat_ = -1e9;
  float relLoud_ = 0;
  float playing_ = 0;
  float sectionPulse_ = 0;
  float sectionGlow_ = 0;
  float sectionGlow2_ = 0;
  float liftPulse_ = 0;
  float lift_ = 0;
  float dropPulse_ = 0;
  float flashLevel_ = 0;
  float lookX_ = 0;
  float lookY_ = 0.35f;
  float springPos_ = 0;
  float springSpeed_ = 0;

  std::array<SorterFriend, 4> friends_;
  std::uint8_t phase_ = Dropping;
  double phaseStart_ = 0;
  float danceTime_ = 0;
  std::int32_t bounces_ = 0;
  std::uint32_t formation_ = 0;
  std::uint32_t rng_ = 0;
  float open_ = 0;
};

}  // namespace lum
