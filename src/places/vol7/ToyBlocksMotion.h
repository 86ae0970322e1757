#pragma once
// The building blocks' physical side: eleven wooden blocks (ten cubes and an arch) in a physics world on a low
// padded mat, stepped at a fixed 120 Hz, and the show they put on to the music: on the beat they are carried
// one by one onto towers and an arch (Build), the highest is nudged until it falls (Topple), everything settles
// (Wait), a big ball rolls across and bats the remains aside (Roll), and after a short Rest building begins
// again. It hands the picture one `ToyBlocksScene`. Everything is fixed-size; no allocation after construction.
#include <array>
#include <cstdint>
#include <memory>

#include "os/Random.h"
#include "places/vol7/ToyBlocksGeometry.h"
#include "places/vol7/ToyBlocksPlanner.h"

namespace lum {

class PhysicsWorld;

struct ToyBlocksHeard {
  double dt = 0;
  double beats = 0;  // the hearing's beat clock
  std::int32_t section = 0;
  std::uint8_t paused = 0;
  float loudness = 0;  // 0..1
  const float* bands = nullptr;
  std::uint64_t bandCount = 0;
  float aspect = 0;  // width / height of the picture
};

struct ToyBlocksScene {
  std::array<BodyPose, kToyBlockCount> poses;
  std::array<std::array<float, 2>, kToyBlockCount> swayPop;
  std::uint8_t ballActive = 0;
  Vec3f ballPosition;
  Vec3f ballAxes[3];
  float presence = 0;
  float level = 0;
  double beatClock = 0;
};

// The still, finished building shown when there is no physics world.
void toyBlocksFixedScene(ToyBlocksScene& scene);

enum class ToyBlocksShow : std::uint8_t { build = 0, topple = 1, wait = 2, roll = 3, rest = 4 };

class ToyBlocksMotion {
 public:
  static constexpr int kStepsPerSecond = 120;
  static constexpr int kMostStepsPerFrame = 8;

  ToyBlocksMotion();
  ~ToyBlocksMotion();
  ToyBlocksMotion(const ToyBlocksMotion&) = delete;
  ToyBlocksMotion& operator=(const ToyBlocksMotion&) = delete;

  void hear(const ToyBlocksHeard& heard);
  void scene(ToyBlocksScene& out) const;
  // Puts a block's body into the world at the pose (a carried block set down again).
  void addBlock(int block, const BodyPose& pose, Vec3f velocity);

  bool hasWorld() const { return world_ != nullptr; }
  ToyBlocksShow show() const { return show_; }
  const ToyBlocksPlan& plan() const { return plan_; }
  bool planActive() const { return planActive_; }
  int placedCount() const { return placedCount_; }
  int carried() const { return carried_; }
  float kick(int block) const { return kick_[block]; }
  int stepsLastFrame() const { return stepsLastFrame_; }
  double stepTimeLeft() const { return accumulator_; }
  double beatClock() const { return beatClock_; }
  // How many times a placed block was knocked out of place while building.
  int disturbances() const { return disturbances_; }
  ToyBlocksSnapshot snapshot() const;

 private:
  struct Ball {
    bool active = false;
    Vec3f position{};
    Vec3f axes[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    double progress = 0;
    double pending = 0;
    float bounce = 0;
    float angle = 0;
    float direction = 1;
    float lane = 0;
    float reach = 0;
  };
  struct Quat {
    float w = 1;
    float x = 0;
    float y = 0;
    float z = 0;
  };
  struct Frame {
    bool newBeat = false;
    bool music = false;
    double delta = 0;
    double progress = 0;
  };

  void followMusic(const ToyBlocksHeard& heard, double dt, Frame& frame);
  void stepPhysics(double dt, const Frame& frame);
  bool atRest(int block) const;
  bool allAtRest() const;
  bool disturbed(int block) const;
  void checkDisturbance();

  // The show: Build and carrying.
  void advanceShow(const Frame& frame, std::int32_t section);
  void build(const Frame& frame);
  void listStrays(bool unplacedOnly);
  void tidyNext(const ToyBlocksPlan& plan);
  void makePlan();
  void takeNextStep();
  bool stepPossible(const ToyBlocksSnapshot& s, const ToyBlocksStep& step) const;
  bool firmBeneath(const ToyBlocksSnapshot& s, int block) const;
  void pickUp(int block, int step, const BodyPose* destination);
  BodyPose carryTarget() const;
  void carry(double progress);
  void startTopple();

  // The show: Topple, Wait, Roll and Rest.
  void topple(const Frame& frame, std::int32_t section);
  void chooseNudged();
  Vec3f nudgeDirection(int block);
  bool nudgeDone() const;
  void nudge(float strength);
  void carryOff();
  void wait(const Frame& frame, std::int32_t section);
  void rollBall(double share, float dt);
  void rest(const Frame& frame);
  bool standsOnFloor(int block) const;

  std::unique_ptr<PhysicsWorld> world_;
  std::array<std::uint32_t, kToyBlockCount> bodies_{};
  std::array<BodyPose, kToyBlockCount> poses_{};
  std::array<std::uint8_t, kToyBlockCount> placed_{};
  std::array<BodyPose, kToyBlockCount> targets_{};
  std::array<std::array<float, 2>, kToyBlockCount> swayPop_{};
  std::array<float, kToyBlockCount> kick_{};

  std::array<std::uint8_t, kToyBlockCount> hit_{};
  std::array<std::uint8_t, kToyBlockCount> givenUp_{};
  ToyBlocksPlan plan_;
  bool planActive_ = false;
  bool surveyDone_ = false;
  bool fallbackUsed_ = false;
  bool finalTidy_ = false;
  double settled_ = 0;
  int nextStep_ = 0;
  std::array<int, kToyBlockCount> tidy_{};
  int tidyCount_ = 0;
  int tidyRead_ = 0;
  int placedCount_ = 0;
  int nudged_ = -1;
  std::array<int, kToyBlockCount> pushes_{};
  Vec3f nudgeDirection_{};
  BodyPose nudgePose_{};
  int nudgeAxis_ = 1;
  Ball ball_;
  float lastAspect_ = 16.0f / 9.0f;
  int carried_ = -1;
  int carriedStep_ = -1;
  double carryProgress_ = 0;
  double carryBeats_ = 2;
  Vec3f carryStart_{};
  Quat carryStartTurn_{};
  bool carryFixed_ = false;
  BodyPose carryDestination_{};
  float jitter_[3] = {0, 0, 0};
  ToyBlocksShow show_ = ToyBlocksShow::build;
  double waited_ = 0;

  double beatClock_ = 0;
  double lastBeats_ = 0;
  bool haveLastBeats_ = false;
  double accumulator_ = 0;
  double levelPeak_ = 0.02;
  double bassPeak_ = 0.02;
  float smoothLevel_ = 0;
  float smoothBass_ = 0;
  float presence_ = 0;
  // The show's chances, the same sequence on every run.
  Random random_{0x9E3779B9u};
  float uniform() { return static_cast<float>(random_.unit()); }
  float signedRandom() { return 2 * uniform() - 1; }
  int stepsLastFrame_ = 0;
  int disturbances_ = 0;

  static Quat turnOf(const BodyPose& pose);
  static void applyTurn(const Quat& q, BodyPose& pose);
};

}  // namespace lum
