#pragma once
// Santa's Workshop: a timbered workshop by lamplight whose tools work the music by themselves, with the northern
// lights at its windows.
#include <memory>

#include "painting/PaintingEffect.h"
#include "places/vol8/WorkshopWorld.h"

namespace lum {

class WorkshopEffect : public PaintingEffect {
 public:
  static constexpr std::uint32_t kSeedTag = 0x574B5348;  // "WKSH"

  WorkshopEffect();
  bool create(const EffectContext& context) override;
  void hear(const Hearing& hearing) override;
  void statistics(std::vector<StatLine>& lines) override;
  const WorkshopWorld& world() const { return world_; }
  std::int32_t daysToChristmas() const { return days_; }

 private:
  WorkshopWorld world_;
  std::uint32_t variant_ = 1;
  std::int32_t days_ = 0;
  double lastClock_ = -1e9;
  bool liveHeard_ = false;
};

PaintingDescription workshopDescription();
std::unique_ptr<EffectModule> makeWorkshop();

}  // namespace lum
