#pragma once
// The Little Carousel: a pony, an elephant, a lion and a bunny with smiling faces riding a little wooden
// carousel under a striped canopy hung with pennants. `CarouselState` turns it on the beat clock; this place
// feeds it the hearing and draws it with one fullscreen triangle.
#include <array>
#include <memory>

#include "places/common/BusyBoxFrame.h"
#include "places/vol7/CarouselState.h"

namespace lum {

class CarouselEffect final : public BusyBoxEffect {
 public:
  static constexpr const char* kTag = "CarouselEffect 0.1";
  static constexpr std::uint32_t kSeedTag = 0x865719C5u;

  CarouselEffect() : BusyBoxEffect(kTag, "carouselSceneFragment") {}
  ~CarouselEffect() override;
  void hear(const Hearing& hearing) override;

  const CarouselState* state() const { return state_.get(); }

 private:
  std::uint32_t stateSeed(const EffectContext& context) const override;
  void makeState(std::uint32_t seed) override;
  std::span<float> fillBlock() override;

  std::unique_ptr<CarouselState> state_;
  std::array<float, CarouselState::kBlockFloats> block_{};
};

std::unique_ptr<EffectModule> makeCarousel();

}  // namespace lum
