#pragma once
// Checkmead: a slow, endless walk through a meadow whose flowers wear the twenty-four colours of the colour
// chart, with sixteen butterflies that listen to the music in front of the viewer. Drawn at a reduced size into
// a traced frame by the meadow's passes, jittered each frame, stretched to the made size and developed onto the
// screen; the traced size follows the frame budget.
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "effect/Effect.h"
#include "places/vol2/CheckmeadButterflies.h"
#include "places/vol2/CheckmeadDoorPasses.h"
#include "places/vol2/CheckmeadWalk.h"
#include "rays/RayFrameDoor.h"
#include "rays/TraceScale.h"

namespace lum {

class CheckmeadEffect final : public EffectModule {
 public:
  static constexpr const char* kTag = "CheckmeadEffect 1.0";
  static constexpr double kPixelBudget = 1500000;

  // The frame's made size for a picture: within the pixel budget, each side at least 16.
  static PixelSize madeSize(std::uint32_t width, std::uint32_t height, double budget);
  // The made size for a W x H screen at the device's own budget: on a device that draws with the processor at
  // most 640 by 360's pixels, so that the stretch fills a quarter of 1280 by 720 and the develop filters it on.
  static PixelSize tierMadeSize(std::uint32_t width, std::uint32_t height, bool processor);
  // The traced frame's divisors of the made size: on the processor one fixed divisor of 1.5 over the smaller made
  // size, so that a ninth of a 1280 by 720 screen is traced as before.
  static RayFrameScales frameScales(bool processor);
  // The meadow's detail falloff: shorter on a device that draws with the processor, which traces a ninth of
  // the picture.
  static float detailFalloff(bool processor);

  ~CheckmeadEffect() override;
  bool create(const EffectContext& context) override;
  void hear(const Hearing& hearing) override;
  std::span<const std::shared_ptr<DynamicBuffer>> frameWatchers() override;
  void encode(const FrameEncoder& encoder) override;
  void drawToScreen(const ScreenDraw& screen) override;
  void statistics(std::vector<StatLine>& lines) override;

  const RayFrameDoor* frame() const { return frame_.get(); }
  const CheckmeadUniforms& uniforms() const { return uniforms_; }
  std::uint32_t tileCount() const { return tileCount_; }
  const CheckmeadDoorPasses* passes() const { return passes_.get(); }
  const CheckmeadButterflies* butterflies() const { return butterflies_.get(); }

 private:
  void readEnvironment();
  bool ensureFrame(PixelSize made);
  float tracedDivisor(PixelSize made) const;

  RenderDevice* device_ = nullptr;
  bool processor_ = false;  // traces at the processor's scale
  FrameDeadlines* deadlines_ = nullptr;
  std::unique_ptr<CheckmeadWalk> walk_;
  std::unique_ptr<CheckmeadButterflies> butterflies_;
  std::unique_ptr<CheckmeadDoorPasses> passes_;
  std::unique_ptr<RayFrameDoor> frame_;
  std::uint64_t failedSize_ = 0;
  std::shared_ptr<Pipeline> developPipeline_;
  std::shared_ptr<DynamicBuffer> tileBuffer_;
  // The tile buffer, then the passes' mesh list: the per-frame buffers this frame updated are the first
  // `watchedCount_`.
  std::array<std::shared_ptr<DynamicBuffer>, 2> watched_;
  std::size_t watchedCount_ = 0;
  std::vector<CheckmeadTile> tiles_;
  CheckmeadUniforms uniforms_{};
  std::array<CheckmeadButterflyRecord, CheckmeadButterflies::kCount> butterflyRecords_{};
  std::uint32_t butterflyCount_ = 0;
  TraceScale traceScale_;
  std::uint64_t frameIndex_ = 0;
  std::uint32_t tileCount_ = 0;
  double scaleOverride_ = 0;
  double pixelBudgetOverride_ = 0;
  bool ready_ = false;
  bool tilesUploaded_ = false;
  std::uint32_t width_ = 0, height_ = 0;
};

std::unique_ptr<EffectModule> makeCheckmead();

}  // namespace lum
