#pragma once
// The music's hold on the Falls' water, on the processor: a level per column across the lip (each band against
// its own recent peak, low bands at the left), a hit impulse that lifts the lip, a beat impulse that pushes it
// forward, and the place clock at the last eight beats.
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "places/common/BandSums.h"

namespace lum {

struct Hearing;

class FallsWater {
 public:
  // `height` and `speed` are the falls' settings; `lift` and `push` how far a full hit and a beat move the lip.
  FallsWater(std::uint32_t columns, float height, float speed, float lift, float push);

  // Every frame, also while paused.
  void updateColumnLevels(const Hearing& hearing);
  // Frames that advance; `clock` is the place clock after this frame's step.
  void updateLip(const Hearing& hearing, float dt, double clock);

  const std::vector<float>& columnLevels() const { return columnLevels_; }
  const std::vector<float>& bandNorms() const { return bandNorms_; }
  const std::array<float, 8>& beatRing() const { return beatRing_; }
  float hitImpulse() const { return hitImpulse_; }
  float beatImpulse() const { return beatImpulse_; }
  float lipY() const { return lipY_; }
  float lipZ() const { return lipZ_; }

 private:
  void followBands(const Hearing& hearing);
  void countBeat(const Hearing& hearing, double clock);
  void moveLip(float dt);

  std::vector<float> columnLevels_;
  std::vector<float> bandNorms_;
  BandSums bandSums_{};
  float hitImpulse_ = 0;
  float beatImpulse_ = 0;
  double lastBeats_ = 0;
  std::array<float, 8> beatRing_{};
  std::uint32_t beatRingNext_ = 0;
  float height_;
  float speed_;
  float lipLift_;
  float lipPush_;
  float lipY_;
  float lipZ_ = 0;
};

}  // namespace lum
