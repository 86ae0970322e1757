#pragma once
// The Braid's strands on the processor: 24 strands, each owning three random shapes of 257 points that it morphs
// through, bulged by pulses that beats send from the far end to the near end, their far ends swaying along a
// closed loop, both ends drifting, twisted by the newest sound samples, and built into 768 tube samples a
// strand for the graphics. Everything is kept in members and reused, so a frame allocates nothing.
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace lum {

struct BraidPoint {
  float x = 0;
  float y = 0;
  float z = 0;
};

struct BraidPulse {
  double start = -1000;  // on the hearing's seconds clock; -1000 marks an empty slot
  float amplitude = 0;
  float ripple = 0;
  float angle = 0;  // radians
};

// One tube sample as the vertex function reads it: 13 floats.
struct BraidStrandVertex {
  std::array<float, 3> position{};
  std::array<float, 3> normal{};
  std::array<float, 3> binormal{};
  std::array<float, 3> colour{};  // linear, already tapered
  float radius = 0;
};
static_assert(sizeof(BraidStrandVertex) == 52);

inline constexpr std::size_t kBraidStrands = 24;
inline constexpr std::size_t kBraidSamples = 768;
inline constexpr std::size_t kBraidPoints = 257;
inline constexpr std::size_t kBraidTubeSides = 16;
inline constexpr float kBraidTubeRadius = 0.027f;
inline constexpr float kBraidLength = 26;

using BraidEnds = std::array<std::array<float, 2>, kBraidStrands>;

// What one pose is built from.
struct BraidPose {
  float length = kBraidLength;
  std::array<float, 2> swayOffset{};
  float swayScale = 1;
  BraidEnds far{};
  BraidEnds near{};
};

// What a beat brings: the snapshot's tempo confidence (0..1) and its onset and kick strengths.
struct BraidBeat {
  float confidence = 0;
  float onset = 0;
  float kick = 0;
};

class BraidStrands {
 public:
  using Curve = std::array<BraidPoint, kBraidPoints>;

  BraidStrands();

  // The random state that makes the shapes and later the pulse angles.
  void seed(std::uint32_t state) { random_ = state; }
  // The ends, the three shapes of every strand (drawing from the random state), the curves and the colours.
  void make();

  // A beat: the next pulse slot, the energy and the speed goal.
  void beat(double seconds, const BraidBeat& heard);
  // Energy, speed and phase clock (the clock stands while paused), the morph, the pulses and the smoothing;
  // `step` is the frame's dt already limited (1/60 unless 0 < dt < 1).
  void advance(double seconds, double step, bool paused);
  // The waveform profile from the newest samples (kept when there are none); `dt` the hearing's own.
  void followWave(std::span<const float> wave, double dt);
  // Both ends drift (only when not paused).
  void driftEnds(double seconds, double step);
  // The pose at sway time `tau`: the far ends, the near ends drawn in by the energy.
  BraidPose pose(double tau) const;
  // 24 × 768 samples of the pose into `out`, resized to that length.
  void build(const BraidPose& pose, std::vector<BraidStrandVertex>& out) const;

  const std::array<std::array<Curve, 3>, kBraidStrands>& shapes() const { return shapes_; }
  const std::array<Curve, kBraidStrands>& smooth() const { return smooth_; }
  const std::array<BraidPulse, 6>& pulses() const { return pulses_; }
  std::size_t nextPulse() const { return nextPulse_; }
  const BraidEnds& farEnds() const { return far_; }
  const BraidEnds& nearEnds() const { return near_; }
  const BraidEnds& farVelocities() const { return farVelocity_; }
  const BraidEnds& nearVelocities() const { return nearVelocity_; }
  const std::array<float, kBraidSamples>& profile() const { return profile_; }
  double phase() const { return phase_; }
  float speed() const { return speed_; }
  float speedGoal() const { return speedGoal_; }
  float energy() const { return energy_; }
  std::uint32_t randomState() const { return random_; }

  // For tests: place ends and velocities.
  void setEnds(const BraidEnds& far, const BraidEnds& near, const BraidEnds& farVelocity,
               const BraidEnds& nearVelocity);

 private:
  float draw();
  void makeShape(Curve& shape);
  void smoothStrand(std::size_t strand);

  std::array<float, kBraidSamples> profile_{};
  std::array<Curve, kBraidStrands> work_{};
  std::array<std::array<Curve, 3>, kBraidStrands> shapes_{};
  std::array<Curve, kBraidStrands> smooth_{};
  std::uint32_t random_ = 0x6D2B79F5u;
  BraidEnds farVelocity_{};
  BraidEnds nearVelocity_{};
  std::array<BraidPulse, 6> pulses_{};
  std::size_t nextPulse_ = 0;
  double phase_ = 0;
  float speed_ = 1;
  float speedGoal_ = 1;
  float energy_ = 0;
  BraidEnds far_{};
  BraidEnds near_{};
  std::array<std::array<float, 3>, kBraidStrands> colours_{};
};

// The sway point (x, y, scale) at time `tau`: a closed Catmull-Rom loop through eight keys, 3.15 s a key.
std::array<float, 3> braidSway(double tau);

// The tube corners' indices: two triangles for each side of each ring between neighbouring samples. A side
// stride of 2 or 4 takes every second or fourth side of each ring, a ring stride of 2 or 4 every second or fourth
// ring along a strand (its last ring always), for a device that draws with the processor.
std::vector<std::uint32_t> braidTubeIndices(std::uint32_t sideStride = 1, std::uint32_t ringStride = 1);
// On the processor every tiny tube triangle costs a block of shaded pixels: octagons every fourth sample still
// follow the smoothed curve (its features span several of its points, each three samples long).
inline constexpr std::uint32_t kBraidProcessorSideStride = 2;
inline constexpr std::uint32_t kBraidProcessorRingStride = 4;

}  // namespace lum
