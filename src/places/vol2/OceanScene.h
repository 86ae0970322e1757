#pragma once
// The Sea's animal schedule, on the processor: which animals leap when (fish on every second beat, dolphins on
// kicks, orcas on sustained highs), how each one flies through the air, when the cormorant dives for a fish and
// how it comes up and flies off, and where splashes ring. One Mersenne Twister makes every choice, so a seed
// repeats the same show for the same music.
#include <array>
#include <cstdint>
#include <random>
#include <vector>

namespace lum {

struct OceanSceneInput {
  double clock = 0;   // the sum of unpaused time steps
  double dt = 0;      // 0 while paused
  double beats = 0;   // the hearing's beat position
  bool kick = false;
  bool sounding = false;  // the loudest of the newest samples reaches 0.004
  bool highs = false;     // the top band dominates and is sustained
  float aspect = 0;       // width over height; 0 or less when not given
};

// One animal in a leap; it travels along (cos heading, sin heading) in x and z.
struct OceanLeaper {
  std::int32_t kind = 0;  // 0 fish, 1 dolphin, 2 orca
  double start = 0, duration = 0;
  double x0 = 0, z0 = 0;
  double heading = 0, distance = 0, height = 0, size = 0, wiggles = 0, phase = 0;
  bool launchSplashed = false, landingSplashed = false;
  std::int32_t id = 0;
};

// One animal or the cormorant this frame; y is height above the sea.
struct OceanPose {
  float x = 0, y = 0, z = 0;
  float heading = 0, pitch = 0, roll = 0, bend = 0, wing = 0, flap = 0, size = 0, progress = 0;
  std::int32_t kind = 0;  // 3 for the cormorant
  std::int32_t id = 0;
};

struct OceanSplash {
  float x = 0, z = 0, age = 0, size = 0;
  float kind = 0;  // 0 something entering the water, 1 something leaving it
};

// The cormorant's climb after it leaves the water, with a short hover at the knee of its rise.
struct TakeOff {
  double height = 0, phase = 0;
  bool hovering = false;
  double progress = 0, pause = 0;
};

class OceanScene {
 public:
  static constexpr std::size_t kMostLeapers = 48;
  static constexpr std::size_t kMostPoses = 48;
  static constexpr std::size_t kMostSplashes = 64;

  explicit OceanScene(std::uint32_t seed);

  void step(const OceanSceneInput& input);
  void launch(int kind, const OceanSceneInput& input, int count);
  void startDive(const OceanSceneInput& input);
  static TakeOff takeOffCurve(double x);

  const std::vector<OceanPose>& poses() const { return poses_; }
  const std::vector<OceanSplash>& splashes() const { return splashes_; }
  const std::vector<OceanLeaper>& leapers() const { return leapers_; }
  std::uint64_t launches(int kind) const { return launches_[kind]; }
  std::uint64_t dives() const { return dives_; }
  bool diving() const { return diving_; }
  double diveBeat() const { return diveBeat_; }
  double beatPeriod() const { return beatPeriod_; }

 private:
  double uniform();
  int groupSize();
  void followBeatPeriod(const OceanSceneInput& input);
  void launchOnMusic(const OceanSceneInput& input);
  void poseLeapers(const OceanSceneInput& input);
  void splashDive(const OceanSceneInput& input);
  void poseCormorant(const OceanSceneInput& input);
  void addSplash(double x, double z, double size, float kind);

  std::vector<OceanLeaper> leapers_;
  std::vector<OceanPose> poses_;
  std::vector<OceanSplash> splashes_;
  std::mt19937 engine_;
  std::array<std::uint64_t, 3> launches_{};
  double lastBeatNumber_ = -1;
  double lastBeats_ = 0;
  double beatPeriod_ = 0.5;
  std::int32_t nextId_ = 1;
  bool diving_ = false;
  double diveBeat_ = 0;
  double diveX_ = 0, diveZ_ = 0, diveHeading_ = 0;
  std::int32_t diveId_ = 0;
  double lastQuarter_ = -1;
  std::uint64_t dives_ = 0;
  bool entrySplashed_ = false, exitSplashed_ = false;
};

}  // namespace lum
