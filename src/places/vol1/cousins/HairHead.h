#pragma once
// One head of long hair for the cinema of cousins: 1,440 strands of 24 segments grown from a unit sphere (y up,
// the neck pivot at (0, -1.5, 0)), a style that sets how the head nods and turns, the styles it blends between,
// and a look-away (turning away over 12 clock units, holding 16 to 96, turning back over 1.5). Each frame the
// head sways, is placed about its neck and its hair follows by a damped Verlet step towards the grown shape,
// under gravity, a wandering wind and the body's inertia, then keeps its lengths and stays outside the skull.
// Heads share nothing: different heads may be advanced on different threads.
#include <array>
#include <cstdint>
#include <vector>

namespace lum {

struct HairStyle {
  double rate = 0.5;        // nods per unit of the head's clock: 0.25, 0.5 or 1
  float nodAmount = 0.133f;
  double warp = 0.35;       // how lopsided the nodding rhythm is
  float turnAmount = 0.34f;
  double phase = 0;         // offset of the head's clock, within ±0.06
  float strength = 1;       // scale of the wind on the hair
  std::uint32_t seed = 0;

  // A new style for quarter `quarter`, keeping the seed and always changing the rate.
  HairStyle next(std::uint32_t quarter) const;
};

// The first style of a head.
HairStyle hairStyleFromSeed(std::uint32_t seed);

// What the cinema tells a head each frame about the person it sits on.
struct HairPose {
  float heading = 0;        // the body's heading, radians
  float accelerationX = 0;  // the body's acceleration along x and z
  float accelerationZ = 0;
  float pitch = 0;          // the head's posture, radians
  float yaw = 0;
  float roll = 0;
  bool busy = false;        // occupied (out of the seat): no look-away starts
};

// Three music levels, 0 to 1.
struct HairLevels {
  float sway = 0;      // scales the nod and the turn
  float wind = 0;      // scales the wind on the hair
  float turnBack = 0;  // a look-away held long enough ends once this reaches 0.6
};

struct HairPoint {
  float x = 0;
  float y = 0;
  float z = 0;
  float t = 0;  // k / 24 for a strand's point k; 0 for a root
};
static_assert(sizeof(HairPoint) == 16);

enum class HairLook : std::int32_t { idle = 0, turningAway = 1, holding = 2, turningBack = 3 };

struct HairHead {
  static constexpr int kStrands = 1440;
  static constexpr int kSegments = 24;
  static constexpr int kPointsPerStrand = kSegments + 1;
  static constexpr int kPoints = kStrands * kPointsPerStrand;
  static constexpr int kWarpSize = 257;
  static constexpr double kTurnAwayTime = 12;
  static constexpr double kHoldLeast = 16;
  static constexpr double kHoldMost = 96;
  static constexpr double kTurnBackTime = 1.5;

  std::vector<HairPoint> roots;           // one a strand, on the unit sphere
  std::vector<HairPoint> points;          // strand i's points are 25 i .. 25 i + 24, the root first
  std::vector<HairPoint> previousPoints;  // the points of the previous step
  std::vector<float> segmentLengths;      // one a strand
  std::vector<HairPoint> restPoints;      // the strands as grown, in head space
  HairStyle style;
  HairStyle previousStyle;
  HairStyle nextStyle;
  double blendStart = -1;  // head clock at which a style blend began; -1 when none runs
  std::int64_t quarter = 0;
  bool quarterKnown = false;
  std::vector<double> warpTable;  // 257 entries once built
  float nodAngle = 0;
  float turnAngle = 0;
  std::array<float, 9> matrix{1, 0, 0, 0, 1, 0, 0, 0, 1};  // rotation about the neck pivot, by rows
  HairLook look = HairLook::idle;
  bool busy = false;
  double lookStart = 0;
  float lookAmount = 0;
  float lookPitch = 0;
  float lookRoll = 0;
  float lookYaw = 0;

  // (Re)builds the warp table, the strands and their rest shape, and lets the hair settle; set the style first.
  void grow();
  // The warp table from the style's warp: the inverse of a lopsided phase, so the nod hurries through one half
  // of its cycle and lingers in the other.
  void buildWarp();

  // One frame: dt and time in seconds, clock the head's own clock.
  void advance(double dt, double time, double clock, const HairLevels& levels, const HairPose& pose);
  void sway(double clock, double time, const HairLevels& levels);
  // Style blends, the look-away's states and the events of each new quarter (4 clock units); `a` is the clock
  // less the phase.
  void updateStyleAndLook(double a, float turnBack);
  void placeHead(const HairPose& pose);
  void step(double dt, double time, const HairLevels& levels, const HairPose& pose);
  void constrain();

  // A head-space point turned about the neck pivot by the head matrix.
  HairPoint placed(const HairPoint& p) const;
};

// The hash the hair's choices are drawn from: a fraction in [0, 1).
double hairHash(std::uint32_t x);

}  // namespace lum
