#pragma once
// The Shape Sorter: a wooden box with four holes, and a round, a square, a triangular and a star-shaped friend
// above it, waiting to drop in. `ShapeSorterState` runs the friends' cycle on the beats; this place feeds it
// the hearing and draws it with one fullscreen triangle.
#include <array>
#include <memory>

#include "places/common/BusyBoxFrame.h"
#include "places/vol7/ShapeSorterState.h"

namespace lum {

class ShapeSorterEffect final : public BusyBoxEffect {
 public:
  static constexpr const char* kTag = "ShapeSorterEffect 0.2";
  static constexpr std::uint32_t kSeedTag = 23;

  ShapeSorterEffect() : BusyBoxEffect(kTag, "shapesorterSceneFragment") {}
  ~ShapeSorterEffect() override;
  void hear(const Hearing& hearing) override;

  const ShapeSorterState* state() const { return state_.get(); }

 private:
  std::uint32_t stateSeed(const EffectContext& context) const override;
  void makeState(std::uint32_t seed) override;
  std::span<float> fillBlock() override;

  std::unique_ptr<ShapeSorterState> state_;
  std::array<float, ShapeSorterState::kBlockFloats> block_{};
};

std::unique_ptr<EffectModule> makeShapeSorter();

}  // namespace lum
