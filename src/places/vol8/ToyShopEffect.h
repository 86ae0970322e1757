#pragma once
// The Toy Shop Window: ten worn tin clockwork toys playing the music behind a snowy shop window. How many may
// move at once is decided by a governor that measures the frame's GPU time, or fixed by LUM_TOYSHOP_TOYS_MOST.
#include <memory>

#include "painting/PaintingEffect.h"
#include "places/vol8/ToyShopToys.h"
#include "places/vol8/ToysGovernor.h"

namespace lum {

class ToyShopEffect : public PaintingEffect {
 public:
  static constexpr std::uint32_t kSeedTag = 0x544F5953;  // "TOYS"
  static constexpr double kBudget = 14.5;

  ToyShopEffect();
  ~ToyShopEffect() override;
  bool create(const EffectContext& context) override;
  void hear(const Hearing& hearing) override;
  void statistics(std::vector<StatLine>& lines) override;
  const ToyShopToys& toys() const { return toys_; }
  const ToysGovernor& governor() const { return governor_; }

 private:
  ToysGovernor governor_;
  bool heardOnce_ = false;
  bool governorMeasures_ = false;
  std::int32_t toysMost_ = -1;
  ToyShopToys toys_;
  ToyShopSnow snow_;
  std::uint32_t variant_ = 1;
  bool liveHeard_ = false;
};

// The governor's ten levels: 0 to 9 toys, from 5 to 14 ms a frame.
std::vector<ToysLevel> toysGovernorLevels();
// LUM_TOYSHOP_TOYS_MOST's leading whole number clamped to 0..9, 0 for a value with none, -1 when unset or empty.
std::int32_t toysMostFrom(const char* value);
PaintingDescription toyShopDescription();
std::unique_ptr<EffectModule> makeToyShop();

}  // namespace lum
