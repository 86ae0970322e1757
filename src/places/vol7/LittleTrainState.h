#pragma once
// The little train's simulation: while music plays the train runs its loop, 0.3 track units a beat, along the
// front, into the tunnel, back along the far side in perspective and round again. Three riders, one for each
// third of the band levels, bob, nod twice a beat and pop up in turn; the engine rocks and puffs smoke on kicks
// and section changes. It has no random parts.
#include <array>
#include <cstdint>
#include <span>

namespace lum {

struct TrainCarPose {
  float x = 0;
  float y = 0;
  float scale = 0;
  float angle = 0;
  float facing = 0;  // +1 front stretch, -1 far stretch, 0 hidden
};

// The loop: the front stretch, the tunnel, the far stretch and a hidden last unit, stretched with the picture.
struct TrainTrack {
  float t0 = -2.6f;
  float t1 = -5.6f;
  float t2 = 4.325f;
  float t3 = 8.0f;
  float length = 14.825f;

  static TrainTrack forAspect(float aspect);
  TrainCarPose pose(float s) const;
};

struct LittleTrainInput {
  double dt = 0;
  double beats = 0;
  bool kick = false;
  std::int32_t section = 0;
  bool paused = false;
  float loudness = 0;
  std::span<const float> bands;
  float aspect = 0;
};

struct TrainPeak {
  double seconds = 6;
  double floor = 0.02;
  double peak = 0.02;
  double follow(double value, double dt);
};

struct TrainPuff {
  float x = 0;
  float y = 0;
  float size = 0;
  float scale = 0;
  float vx = 0;
  float life = 0;
};

class LittleTrainState {
 public:
  static constexpr std::size_t kBlockFloats = 68;

  LittleTrainState();

  void step(const LittleTrainInput& input);
  // Floats 3 onward of the block; the view frame (0..2) is the caller's.
  void fillBlock(std::span<float, kBlockFloats> block) const;

  const std::array<TrainCarPose, 4>& cars() const { return cars_; }
  const std::array<TrainPuff, 6>& puffs() const { return puffs_; }
  const TrainTrack& track() const { return track_; }
  float running() const { return running_; }
  float speed() const { return speed_; }
  float position() const { return position_; }
  float restSwing() const { return restSwing_; }
  double beatTotal() const { return beatTotal_; }
  const std::array<float, 3>& thirds() const { return thirds_; }

 private:
  void followThirds(std::span<const float> bands, double d);
  void moveRiders(double d, double before);
  void puff(const LittleTrainInput& input, double advance);

  std::array<TrainCarPose, 4> cars_{};
  std::array<TrainPuff, 6> puffs_{};
  std::array<float, 3> thirds_{};
  std::array<float, 3> bounce_{};
  std::array<float, 3> nod_{};
  std::array<float, 3> pop_{};
  std::array<float, 3> popLag_{};
  std::array<float, 3> popKick_{};
  std::array<TrainPeak, 3> thirdPeaks_{};
  TrainPeak loudPeak_{8, 0.02, 0.02};
  double beatTotal_ = 0;
  double lastBeats_ = 0;
  bool haveBeats_ = false;
  float loud_ = 0;
  float running_ = 0;
  float speed_ = 0;
  float position_ = 3.3f;
  TrainTrack track_;
  float wheel_ = 0;
  float engineBounce_ = 0;
  float restSwing_ = 1.35f;
  float swingCos_ = 0;
  float beatRock_ = 0;
  float beatHeave_ = 0;
  std::int32_t puffNext_ = 0;
};

}  // namespace lum
