#pragma once
// The Village Under the Tree: a model village on cotton snow beneath a Christmas tree, its train, skater, hung
// ornaments and sways moved by the music.
#include <memory>

#include "painting/PaintingEffect.h"
#include "places/vol8/VillageWorld.h"

namespace lum {

class VillageEffect : public PaintingEffect {
 public:
  static constexpr std::uint32_t kSeedTag = 0x56494C4C;  // "VILL"

  VillageEffect();
  bool create(const EffectContext& context) override;
  void hear(const Hearing& hearing) override;
  void statistics(std::vector<StatLine>& lines) override;
  const VillageWorld& world() const { return world_; }
  std::uint32_t variant() const { return variant_; }

 private:
  VillageWorld world_;
  std::uint32_t variant_ = 1;
  bool liveHeard_ = false;
};

PaintingDescription villageDescription();
std::unique_ptr<EffectModule> makeVillage();

}  // namespace lum
