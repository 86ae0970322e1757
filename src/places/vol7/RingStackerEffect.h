#pragma once
// The Ring Stacker: six painted wooden rings with little faces and a smiling ball going onto a wooden peg one
// per beat, standing and bouncing with the music, and laid on the floor again. `RingStackerState` simulates;
// this place feeds it the hearing and draws the whole nursery corner with one fullscreen triangle.
#include <array>
#include <memory>

#include "places/common/BusyBoxFrame.h"
#include "places/vol7/RingStackerState.h"

namespace lum {

class RingStackerEffect final : public BusyBoxEffect {
 public:
  static constexpr const char* kTag = "RingStackerEffect 0.2";
  static constexpr std::uint32_t kSeedTag = 0x2defae17u;

  RingStackerEffect() : BusyBoxEffect(kTag, "ringstackerSceneFragment") {}
  ~RingStackerEffect() override;
  void hear(const Hearing& hearing) override;

  const RingStackerState* state() const { return state_.get(); }

 private:
  std::uint32_t stateSeed(const EffectContext& context) const override;
  void makeState(std::uint32_t seed) override;
  std::span<float> fillBlock() override;

  std::unique_ptr<RingStackerState> state_;
  std::array<float, RingStackerState::kBlockFloats> block_{};
};

std::unique_ptr<EffectModule> makeRingStacker();

}  // namespace lum
