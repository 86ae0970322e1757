#pragma once
// The smoothing's guides of a painting, drawn once for all its lamp groups. The groups of a stop see the same
// surfaces and differ only in the light they trace, so one facing guide and one paint guide serve them all, the
// paint guide's alpha holding the light every group's surfaces give off. A guide takes several rays a pixel;
// drawn a group at a time, the guides cost as much as a group's first sweeps over again for every group.
#include <cstdint>
#include <memory>
#include <vector>

#include "rays/RaysBake.h"

namespace lum {

class PaintingGuides final : public RaysGuideMaker {
 public:
  explicit PaintingGuides(RenderDevice* device) : device_(device) {}

  bool lends() const override { return true; }
  // The guides for the asking group's stop at its picture's size and shape, drawn when none are kept for them.
  bool lend(FramePasses& passes, const RaysGuideAsk& ask, std::shared_ptr<RenderTarget>& facing,
            std::shared_ptr<RenderTarget>& paint) override;

  // How many times guides were drawn.
  std::uint64_t drawings() const { return drawings_; }

 private:
  // Guides drawn for one stop at one size and shape; the block is the stop's with every group's light.
  struct Drawn {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    float aspect = 0;
    std::vector<std::uint8_t> block;
    std::shared_ptr<RenderTarget> facing, paint;
    std::uint64_t lastUse = 0;
  };

  Drawn* kept(std::uint32_t width, std::uint32_t height, float aspect, const std::vector<std::uint8_t>& block);
  Drawn& place();

  RenderDevice* device_ = nullptr;
  std::vector<Drawn> drawn_;
  std::uint64_t uses_ = 0;
  std::uint64_t drawings_ = 0;
};

}  // namespace lum
