#pragma once
// The two bay-window paintings: the tree at night with snow beyond the panes, and the same room looking out at
// nightfall in Arizona. Their hearing publishes the beat rate and the section for the tree's function.
#include <memory>

#include "painting/PaintingEffect.h"

namespace lum {

class BayTreeEffect : public PaintingEffect {
 public:
  BayTreeEffect();
  void hear(const Hearing& hearing) override;
};

class BayArizonaEffect : public PaintingEffect {
 public:
  BayArizonaEffect();
  void hear(const Hearing& hearing) override;
};

// The hearing both share: the beat rate and the section published, then the engine's.
void bayWindowHear(PaintingEffect& effect, const Hearing& hearing);
PaintingDescription bayTreeDescription();
PaintingDescription bayArizonaDescription();
std::unique_ptr<EffectModule> makeBayTree();
std::unique_ptr<EffectModule> makeBayArizona();

}  // namespace lum
