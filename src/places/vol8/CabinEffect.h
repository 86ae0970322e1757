#pragma once
// The Cabin in the Wood: a log cabin in deep snow among the spruces at the blue hour, two windows lit, its air
// and its small doings drawn over the whole picture from the row's values.
#include <memory>

#include "painting/PaintingEffect.h"

namespace lum {

class CabinEffect : public PaintingEffect {
 public:
  CabinEffect();
  void hear(const Hearing& hearing) override;
};

PaintingDescription cabinDescription();
std::unique_ptr<EffectModule> makeCabin();

}  // namespace lum
