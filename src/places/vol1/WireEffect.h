#pragma once
// Rurav Udedivore: the spectrum of what is playing as a landscape. Every frame the newest spectrum is the front
// row of heights; fifteen times a second that row freezes and moves one step away, so the last four and a half
// seconds stand as a range rolling towards the horizon under a blue sky, seen by a camera that sways with the
// music. The heights are smeared before they are drawn (on the graphics chip when the surface is built there) and
// the surface is built in one of three ways that give the same picture: on the graphics chip from a table of
// bands, by its tessellator from 17,085 patches (command 5 switches to it and back), or, when the first cannot be
// made or LUM_WIRE_CPU=1 asks for it, on the processor. The picture passes through the echo stage, which copies
// it to the screen or, with LUM_WIRE_ECHO=1, leaves fading trails.
#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "effect/Effect.h"
#include "hearing/Hearing.h"
#include "places/vol1/EchoStage.h"
#include "places/vol1/WireHistory.h"
#include "places/vol1/WireSmearKernels.h"
#include "places/vol1/WireSurface.h"

namespace lum {

class Pipeline;

enum class WireSurfaceKind : std::uint8_t { none, gpuBuilt, cpuBuilt, tessellated };

class WireEffect final : public EffectModule {
 public:
  static constexpr const char* kTag = "WireEffect 1.0";
  static constexpr std::uint8_t kSurfaceCommand = 5;

  ~WireEffect() override;
  bool create(const EffectContext& context) override;
  void hear(const Hearing& hearing) override;
  std::span<const std::shared_ptr<DynamicBuffer>> frameWatchers() override;
  void encode(const FrameEncoder& encoder) override;
  void drawToScreen(const ScreenDraw& screen) override;
  CommandResult command(std::uint8_t code, std::int32_t direction) override;
  CommandResult toggle(std::uint8_t code) override;

  const WireHistory& history() const { return history_; }
  std::span<const float> smeared() const { return smeared_; }
  const FrameUniforms& uniforms() const { return uniforms_; }
  WireSurfaceKind surface() const { return surface_; }
  std::uint32_t vertexCount() const { return vertexCount_; }
  bool gridAllowed() const { return gridAllowed_; }
  bool useTessellator() const { return useTessellator_; }
  bool smearedOnGpu() const { return smearedOnGpu_; }
  std::uint32_t hiddenPatches() const { return hiddenPatches_; }
  bool copyMode() const { return copyMode_; }
  bool ready() const { return ready_; }
  // The picture the screen pass shows: the echo stage's trail.
  const std::shared_ptr<RenderTarget>& shownPicture() const { return echo_.historyB(); }

 private:
  void makeGpuSmear();
  void dropGpuSmear();
  void makeTessellatedSurface();
  bool tessellatorMade() const;
  bool ensureDepth(std::uint32_t width, std::uint32_t height);
  WireSurfaceKind chooseSurface() const;
  bool gridPossible() const;
  void smear(bool timed);
  void logDiagnostics(const Heard& heard) const;
  void reportPeak(double seconds);
  void prepareSurface();
  void prepareGrid();
  void prepareTessellated();
  void prepareProcessor();
  void drawSurface(PassScope& scope);
  void watch(const std::shared_ptr<DynamicBuffer>& buffer);
  void writeUniforms(float aspect);
  void drawScene(PassScope& scope);
  CommandResult surfaceAnswer(bool honoured) const;

  RenderDevice* device_ = nullptr;
  std::shared_ptr<Pipeline> cpuSurface_;
  std::shared_ptr<Pipeline> blendDeposit_;
  std::shared_ptr<Pipeline> sky_;
  std::shared_ptr<Pipeline> fade_;
  EchoStage echo_;
  std::shared_ptr<RenderTarget> depth_;
  std::shared_ptr<DepthState> depthOn_;
  std::shared_ptr<DepthState> depthOff_;
  std::uint32_t vertexCount_ = 0;
  WireHistory history_;
  std::vector<float> smeared_;
  std::unique_ptr<WireSmearKernels> smearKernels_;
  std::shared_ptr<DynamicBuffer> smearInput_;
  std::shared_ptr<Buffer> smearTable_;
  std::shared_ptr<Buffer> smearOutput_;
  bool smearedOnGpu_ = false;
  double smearMicroseconds_ = 0;
  std::vector<WireVertex> vertices_;
  std::shared_ptr<DynamicBuffer> vertexBuffer_;
  std::shared_ptr<Pipeline> tessSurface_;
  std::shared_ptr<DynamicBuffer> factorBuffer_;
  std::shared_ptr<DynamicBuffer> recordBuffer_;
  std::vector<PatchFactors> factors_;
  bool useTessellator_ = false;
  bool gridAllowed_ = true;
  bool copyMode_ = false;
  std::shared_ptr<Pipeline> copy_;
  std::shared_ptr<Pipeline> gridSurface_;
  std::shared_ptr<DynamicBuffer> bandBuffer_;
  std::array<WireBand, kWireBands> bands_{};  // cut coarser on a device that draws with the processor
  std::uint32_t gridVertices_ = 0;
  bool processor_ = false;  // the device draws with the processor: a coarser surface in a smaller picture
  std::vector<std::uint8_t> visibility_;
  std::uint32_t hiddenPatches_ = 0;
  FrameUniforms uniforms_{};
  WireSurfaceKind surface_ = WireSurfaceKind::none;
  bool paused_ = false;
  bool ready_ = false;
  double peakReportTime_ = 0;
  std::uint32_t diagnosticsCounter_ = 0;
  std::array<std::shared_ptr<DynamicBuffer>, 2> watchers_;
  std::size_t watcherCount_ = 0;
};

std::unique_ptr<EffectModule> makeWire();

}  // namespace lum
