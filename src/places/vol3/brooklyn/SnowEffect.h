#pragma once
// Brooklyn: snow piling up on a brownstone street at night in the 1950s. Sixty thousand flakes fall in kernels
// and pile up on a field of 460 by 460 heights that covers the street; how hard it snows and the wind follow the
// music, figures cross the street and leave prints in the snow (SnowStreet), and once enough has fallen the
// street is shaken clear like a snow globe (SnowGlobe). The snow on the street can be kept from one run to the
// next (KeptSnow).
#include <array>
#include <memory>
#include <string>

#include "effect/Effect.h"
#include "places/vol3/brooklyn/SnowGlobe.h"
#include "places/vol3/brooklyn/SnowSound.h"
#include "places/vol3/brooklyn/SnowStreet.h"
#include "places/vol3/brooklyn/SnowUniforms.h"
#include "render/FramePasses.h"
#include "render/Geometry.h"

namespace lum {

class Pipeline;
class TextRasterizer;

class SnowEffect final : public EffectModule {
 public:
  static constexpr const char* kTag = "SnowEffect 1.0";
  static constexpr std::uint32_t kFlakes = 60000;
  static constexpr std::uint32_t kSide = 460;
  static constexpr std::size_t kFieldBytes = std::size_t{kSide} * kSide * sizeof(float);

  SnowEffect();
  ~SnowEffect() override;
  bool create(const EffectContext& context) override;
  void hear(const Hearing& hearing) override;
  void encode(const FrameEncoder& encoder) override;
  void drawToScreen(const ScreenDraw& screen) override;
  void keepBeforeClosing() override;
  void setOwnClock(bool own) override { ownClock_ = own; }

  // Reads the snow field back and writes it, with the count, to the kept file; removes the file while the globe
  // runs. Nothing without a kept path, with the own clock, or before the fields were first laid.
  void keepSnow();

  const SnowUniforms& block() const { return block_; }
  double count() const { return count_; }
  double clock() const { return clock_; }
  const SnowSound& sound() const { return sound_; }
  const SnowStreet& street() const { return street_; }
  const SnowGlobe& globe() const { return globe_; }
  const std::string& keptPath() const { return keptPath_; }
  bool fieldNeedsLaying() const { return needsLaying_; }
  const std::shared_ptr<RenderTarget>& scene() const { return scene_; }
  const std::shared_ptr<Buffer>& snowField() const { return field_; }

 private:
  bool makeKernels();
  bool makePipelines();
  void makeSigns(TextRasterizer* text);
  void makeBuffers();
  void makeGroundIndices();
  void writeCreateRows();
  void hearDrive(float dt);
  void sizeTargets(PixelSize drawn);
  bool layField(FramePasses& passes);
  void runKernels(FramePasses& passes);
  void layInitialDepth();
  void drawScene(FramePasses& passes);
  void drawFigures(PassScope& scope);

  RenderDevice* device_ = nullptr;
  std::string keptPath_;
  bool ownClock_ = false;
  bool processor_ = false;  // the device draws with the processor: a smaller street picture
  bool countLog_ = false;  // LUM_BROOKLYN_LOG
  double clock_ = 0;
  double count_ = 0;
  SnowSound sound_;
  SnowStreet street_;
  SnowGlobe globe_;
  SnowUniforms block_{};
  bool seeded_ = false;
  bool needsLaying_ = true;
  std::array<std::shared_ptr<KernelPipeline>, 4> kernels_{};
  std::shared_ptr<Pipeline> sky_, ground_, flake_, cat_, ball_, sled_, pennant_, show_;
  std::shared_ptr<Texture> sign_, blankSign_, pennantWords_;
  std::shared_ptr<DepthState> solid_, flakeDepth_, skyDepth_;
  std::shared_ptr<Buffer> flakes_, field_, second_, third_;
  std::shared_ptr<Buffer> groundIndices_;
  std::uint32_t groundIndexCount_ = 0;
  std::shared_ptr<RenderTarget> scene_, depth_;
  // Refilled each frame, so that their lists keep their memory.
  KernelPassDescription fallPass_;
  PassDescription scenePass_;
};

std::unique_ptr<EffectModule> makeBrooklyn();

}  // namespace lum
