#pragma once
// The Vintage Snow Globe: an old snow globe on a windowsill at night, its water turned by the beats and its
// flakes lifted by the music, moved on the graphics by the painting's cast.
#include <memory>

#include "painting/PaintingEffect.h"
#include "places/vol8/SnowGlobe.h"

namespace lum {

class SnowGlobeEffect : public PaintingEffect {
 public:
  static constexpr std::uint32_t kSeedTag = 0x534E4F57;  // "SNOW"

  SnowGlobeEffect();
  bool create(const EffectContext& context) override;
  void hear(const Hearing& hearing) override;
  void statistics(std::vector<StatLine>& lines) override;
  const SnowGlobe& globe() const { return globe_; }

 private:
  SnowGlobe globe_;
};

PaintingDescription snowGlobeDescription();
std::unique_ptr<EffectModule> makeSnowGlobe();

}  // namespace lum
