#pragma once
// The Kitchen on Thanksgiving Morning: rain on a farmhouse window, a pie on the sill, dinner in the oven; the rain
// gathers with the music and the room's lights follow the beat, the sections and the bands.
#include <memory>

#include "painting/PaintingEffect.h"

namespace lum {

class KitchenEffect : public PaintingEffect {
 public:
  KitchenEffect();
  void hear(const Hearing& hearing) override;
};

PaintingDescription kitchenDescription();
std::unique_ptr<EffectModule> makeKitchen();

}  // namespace lum
