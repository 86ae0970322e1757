#pragma once
// The Little Train: a wooden toy train going round its track and through the tunnel, a bunny, a duckling and a
// bear cub riding in its wagons. `LittleTrainState` runs it on the beat clock; this place feeds it the hearing
// and draws the scene with one fullscreen triangle.
#include <array>
#include <memory>

#include "places/common/BusyBoxFrame.h"
#include "places/vol7/LittleTrainState.h"

namespace lum {

class LittleTrainEffect final : public BusyBoxEffect {
 public:
  static constexpr const char* kTag = "LittleTrainEffect 0.2";

  LittleTrainEffect() : BusyBoxEffect(kTag, "littletrainSceneFragment") {}
  ~LittleTrainEffect() override;
  void hear(const Hearing& hearing) override;

  const LittleTrainState* state() const { return state_.get(); }

 private:
  std::uint32_t stateSeed(const EffectContext&) const override { return 0; }
  void makeState(std::uint32_t seed) override;
  std::span<float> fillBlock() override;

  std::unique_ptr<LittleTrainState> state_;
  std::array<float, LittleTrainState::kBlockFloats> block_{};
};

std::unique_ptr<EffectModule> makeLittleTrain();

}  // namespace lum
