#pragma once
// The wild turkeys' world on the processor: nine birds (three toms, six hens) walking across a frosty field and
// back, the ring of their frosty breaths, and the band followers that turn what was heard into their pace. The
// flock draws no state-advancing random numbers: every random value hashes the seed, an index and a counter, so
// the same seed and the same hearing give the same walk. All arithmetic is in doubles; the ground is y = 0 and a
// bird's position is (x, z), x to the right of the picture and z away from the fixed camera.
#include <array>
#include <cstdint>

namespace lum {

// What the flock hears in one frame, composed by the place from the hearing and the listener's snapshot.
struct TurkeysHeard {
  double dt = 0;
  double rate = 0;  // beats a second
  float low = 0, mid = 0, high = 0;  // means of the lowest, middle and highest third of the bands
  float peak = 0;  // the largest absolute sample of the newest samples
  bool kick = false;
  bool hat = false;
  bool onset = false;
  float hatStrength = 0;
  float onsetStrength = 0;
  std::int32_t section = 0;
  double aspect = 0;
};

// A bird's pose in its own frame (forward, up, lateral) and in units of its size.
struct TurkeyPose {
  std::array<double, 3> head{};
  std::array<double, 3> neckBase{};
  std::array<double, 3> beak{};  // a unit direction
  std::array<double, 2> lift{};
  std::array<double, 2> footForward{};
  std::array<double, 2> footLateral{};
  std::array<double, 2> footYaw{};
  double gaitPhase = 0, walk = 0, strut = 0, display = 0, bob = 0;
};

// One foot's place for the pose.
struct TurkeyFoot {
  double lift = 0, forward = 0, lateral = 0, yaw = 0;
};

struct WildTurkey {
  double x = 0, z = 0;
  double heading = 0;  // radians: 0 walks to the right, -pi/2 toward the camera
  double gait = 0;  // strides walked, wrapped at 4096
  double walk = 0;
  double alertTime = 0;
  double alert = 0;
  double lookTarget = 0;
  double look = 0;
  double peckTime = -1;  // seconds into the peck; -1 when not pecking
  double strutting = 0;
  double strut = 0;
  double strutBeats = 0;
  double sway = 1;
  bool tom = false;
  double size = 0;
  double offsetX = 0, offsetZ = 0;
  double stride = 0;
  double random = 0;
  double turning = 0;
  std::array<double, 2> footX{};
  std::array<double, 2> footZ{};
  std::array<double, 2> footHeading{};
  std::array<bool, 2> footDown{};
  bool feetPlanted = false;

  static constexpr double kPeckSeconds = 0.95;
  // 0 to 1: the head goes down in 0.16 s, stays, and comes up from 0.3 s to the peck's end.
  double peckEnvelope() const;
  TurkeyPose pose() const;
  void plantFeet();
  TurkeyFoot footPose(int foot, double strutLevel, double liftScale) const;
};

struct TurkeyBreath {
  double x = 0, y = 0, z = 0;
  double vx = 0, vy = 0, vz = 0;
  double age = -1;  // seconds; -1 when the slot is free
  double strength = 0;
  double random = 0;
};

class TurkeysFlock {
 public:
  static constexpr int kBirds = 9;
  static constexpr int kToms = 3;
  static constexpr int kBreaths = 32;

  // The starting state of this seed; every field not set is zero.
  void reset(std::uint32_t seedValue);
  // One frame of hearing; a frame whose dt is not finite or not positive changes nothing.
  void step(const TurkeysHeard& heard);

  void strut();
  void peck();
  void headsUp(double strength);
  void breathe(double strength);

  // The draw u(i, k, c) of this flock's seed, in [0, 1).
  double draw(std::uint32_t i, std::uint32_t k, std::uint32_t c) const;

  std::uint32_t seed = 0;
  std::array<WildTurkey, kBirds> birds{};
  bool placed = false;
  std::array<TurkeyBreath, kBreaths> breaths{};
  double lowPeakTime = 0, lowFloor = 0, lowPeak = 0;
  double midPeakTime = 0, midFloor = 0, midPeak = 0;
  double highPeakTime = 0, highFloor = 0, highPeak = 0;
  double direction = 0;
  double flockX = 0;
  double flockDepth = 0;
  double depthTarget = 0;
  double presence = 0;
  double walking = 0;
  double low = 0, mid = 0, high = 0;
  double phaseA = 0;
  double phaseB = 0;
  std::int32_t pecks = 0;
  std::int32_t headsUpCount = 0;
  std::int32_t breathCount = 0;
  std::int32_t struts = 0;
  std::int32_t turns = 0;
  std::int32_t peckTurn = 0, headsUpTurn = 0, breathTurn = 0, strutTurn = 0;

 private:
  void stepBird(int index, double dt, double rate, bool silent, double aspect);
  void stepBreaths(double dt);
  void newDepthTarget(std::uint32_t constant);
};

// Moves a ground point (x, z) so that a bird of size `size` stands wholly inside the camera's view at the
// picture's aspect: no nearer than its nearest fitting depth (nor 4.5 m), and within the sides at that depth.
void fitIntoView(double& x, double& z, double size, double aspect);

}  // namespace lum
