#pragma once
// Worley: cells lit as relief, coloured by the user's chosen pictures. The cells are drawn at half the
// picture's size from the distances to the nearest, second and third nearest feature points, weighted by a walk
// through four combinations, and displaced by a warp field the processor remakes every frame (WorleyField).
// The music drifts the pattern, speeds the walk and makes the field jump.
#include <array>
#include <memory>
#include <span>

#include "effect/Effect.h"
#include "hearing/Hearing.h"
#include "render/FramePasses.h"
#include "places/vol1/WorleyField.h"

namespace lum {

struct Heard;
class PhotoSlideshow;
class Pipeline;
class Texture;

// The weights of the nearest, second and third nearest distances at `order` of the walk: (1, 0, 0),
// (−1, 1, 0), (0, −1, 1), (−1, 0, 1) at each quarter, eased between them.
std::array<float, 3> worleyWeights(double order);

// LUM_WORLEY_CHURN, LUM_WORLEY_ORDER (−1 when unset) and LUM_WORLEY_CREASE (4 when unset), read once.
double worleyChurnRate();
double worleyHeldOrder();
double worleyCrease();

class WorleyEffect final : public EffectModule {
 public:
  static constexpr const char* kTag = "WorleyEffect 1.0";

  bool create(const EffectContext& context) override;
  void hear(const Hearing& hearing) override;
  std::span<const std::shared_ptr<DynamicBuffer>> frameWatchers() override;
  void encode(const FrameEncoder& encoder) override;
  void drawToScreen(const ScreenDraw& screen) override;

  const FrameUniforms& uniforms() const { return uniforms_; }
  const WorleyField& field() const { return *field_; }
  const std::shared_ptr<RenderTarget>& scene() const { return scene_; }
  std::array<double, 2> drift() const { return drift_; }
  double order() const { return order_; }

 private:
  bool ensureScene(std::uint32_t width, std::uint32_t height);
  void stepField(const Heard& heard, double step);

  RenderDevice* device_ = nullptr;
  PhotoSlideshow* photos_ = nullptr;
  std::shared_ptr<Pipeline> cells_;
  std::shared_ptr<Pipeline> composite_;
  std::shared_ptr<RenderTarget> scene_;
  std::shared_ptr<Texture> blankTexel_;
  double churn_ = 0;
  std::unique_ptr<WorleyField> field_ = std::make_unique<WorleyField>();
  std::shared_ptr<DynamicBuffer> warpBuffer_;
  std::array<double, 2> drift_{};
  double order_ = 0;
  FrameUniforms uniforms_{};
  std::array<std::shared_ptr<DynamicBuffer>, 1> watchers_;
  std::size_t watcherCount_ = 0;
  PassDescription cellsPass_;
};

std::unique_ptr<EffectModule> makeWorley();

}  // namespace lum
