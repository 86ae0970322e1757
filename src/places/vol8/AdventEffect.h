#pragma once
// The Advent Calendar: an old townhouse at night in the snow whose twenty-four doors open one a bar of the music,
// each onto a little lit scene.
#include <memory>

#include "painting/PaintingEffect.h"
#include "places/vol8/AdventCalendar.h"

namespace lum {

class AdventEffect : public PaintingEffect {
 public:
  static constexpr std::uint32_t kSeedTag = 0x41445654;  // "ADVT"

  AdventEffect();
  bool create(const EffectContext& context) override;
  void hear(const Hearing& hearing) override;
  void statistics(std::vector<StatLine>& lines) override;
  const AdventState& calendar() const { return state_; }

 private:
  AdventState state_;
};

PaintingDescription adventDescription();
std::unique_ptr<EffectModule> makeAdvent();

}  // namespace lum
