#include "painting/PaintingGuides.h"

#include <algorithm>
#include <cstring>

#include "painting/PaintingParameters.h"
#include "render/RenderDevice.h"
#include "render/TextureDescription.h"

namespace lum {
namespace {

// Guides kept at once: three stops of a swinging painting, each at its traced size and the smaller size of its
// groups' first sweeps; the least lately used goes first.
constexpr std::size_t kMostKept = 6;

// The group's block as a block for no group, which traces every light at once: the paint guide's alpha then
// holds the light that any group's surfaces give off.
std::vector<std::uint8_t> everyGroupBlock(const void* uniforms, std::size_t bytes) {
  const auto* from = static_cast<const std::uint8_t*>(uniforms);
  if (from == nullptr || bytes != sizeof(PaintingParameters)) return {from, from + (from != nullptr ? bytes : 0)};
  PaintingParameters block;
  std::memcpy(&block, uniforms, sizeof block);
  block.rows[2][3] = -1.0f;
  std::vector<std::uint8_t> out(sizeof block);
  std::memcpy(out.data(), &block, sizeof block);
  return out;
}

}  // namespace

PaintingGuides::Drawn* PaintingGuides::kept(std::uint32_t width, std::uint32_t height, float aspect,
                                            const std::vector<std::uint8_t>& block) {
  for (Drawn& drawn : drawn_) {
    if (drawn.width == width && drawn.height == height && drawn.aspect == aspect && drawn.block == block) {
      return &drawn;
    }
  }
  return nullptr;
}

PaintingGuides::Drawn& PaintingGuides::place() {
  if (drawn_.size() < kMostKept) return drawn_.emplace_back();
  return *std::min_element(drawn_.begin(), drawn_.end(),
                           [](const Drawn& a, const Drawn& b) { return a.lastUse < b.lastUse; });
}

bool PaintingGuides::lend(FramePasses& passes, const RaysGuideAsk& ask, std::shared_ptr<RenderTarget>& facing,
                          std::shared_ptr<RenderTarget>& paint) {
  if (device_ == nullptr || ask.header == nullptr || ask.binds == nullptr || ask.pipeline == nullptr ||
      !*ask.pipeline || ask.width == 0 || ask.height == 0) {
    return false;
  }
  const float aspect = (*ask.header)[0];
  std::vector<std::uint8_t> block = everyGroupBlock(ask.uniforms, ask.uniformBytes);
  Drawn* drawn = kept(ask.width, ask.height, aspect, block);
  if (drawn == nullptr) {
    Drawn fresh{ask.width, ask.height, aspect, std::move(block), nullptr, nullptr, 0};
    fresh.facing = device_->createRenderTarget(describePicture(ask.width, ask.height, guideFormat(ask.traced)));
    fresh.paint = device_->createRenderTarget(describePicture(ask.width, ask.height, guideFormat(ask.traced)));
    const auto draw = ask.traced ? drawTracedGuides : drawSmoothingGuides;
    if (!fresh.facing || !fresh.paint ||
        !draw(passes, *ask.pipeline, *ask.header, fresh.block.data(), fresh.block.size(), *ask.binds, *fresh.facing,
              *fresh.paint)) {
      return false;
    }
    ++drawings_;
    drawn = &place();
    *drawn = std::move(fresh);
  }
  drawn->lastUse = ++uses_;
  facing = drawn->facing;
  paint = drawn->paint;
  return true;
}

}  // namespace lum
