#pragma once
// Sandrift: a peaceful night on a shore, seen from a viewpoint that travels slowly along it without end. While
// music plays, sea turtles start from the top of the beach and crawl towards the water, a step on a beat,
// stamping their tracks into the sand; after a second of quiet they fade, and once they are gone the beach is
// wiped clean. Traced at a reduced size into a traced frame, jittered each frame, stretched to the made size
// and developed onto the screen; the traced size follows the frame budget.
#include <cstdint>
#include <memory>
#include <vector>

#include "effect/Effect.h"
#include "places/common/ChangePacer.h"
#include "places/vol2/SandriftDoorPasses.h"
#include "places/vol2/SandriftScene.h"
#include "places/vol2/SandriftWorld.h"
#include "rays/RayFrameDoor.h"
#include "rays/TraceScale.h"

namespace lum {

class SandriftEffect final : public EffectModule {
 public:
  static constexpr const char* kTag = "SandriftEffect 1.0";
  static constexpr double kPixelBudget = 4300000;
  // On a device that draws with the processor the frame is made at 1024 by 576's pixels at most and the develop
  // pass stretches it to the screen: its trace, a ninth of the made frame, and the stretch over every made pixel
  // grow with it, and at the screen's own 1280 by 720 they took the place to the edge of its frame budget.
  static constexpr double kProcessorPixelBudget = 1024.0 * 576.0;

  // The frame's made size for a picture: within the pixel budget, each side at least 16.
  static PixelSize madeSize(std::uint32_t width, std::uint32_t height, double budget);
  // The pixels a made frame may hold on the device: its own budget, the processor's smaller one.
  static double pixelBudget(bool processor) { return processor ? kProcessorPixelBudget : kPixelBudget; }

  ~SandriftEffect() override;
  bool create(const EffectContext& context) override;
  void hear(const Hearing& hearing) override;
  void encode(const FrameEncoder& encoder) override;
  void drawToScreen(const ScreenDraw& screen) override;
  void statistics(std::vector<StatLine>& lines) override;

  const RayFrameDoor* frame() const { return frame_.get(); }
  SandriftDoorPasses* passes() { return passes_.get(); }
  const SandriftWorld* world() const { return world_.get(); }
  double clock() const { return clock_; }

 private:
  void readEnvironment();
  bool ensureFrame(PixelSize made);
  float tracedDivisor(PixelSize made, std::uint32_t pictureWidth) const;
  void stepWorld(const Hearing& hearing, PixelSize made, double step);

  RenderDevice* device_ = nullptr;
  bool processor_ = false;  // traces at the processor's scale
  FrameDeadlines* deadlines_ = nullptr;
  SectionSource* sections_ = nullptr;
  std::unique_ptr<SandriftDoorPasses> passes_;
  std::unique_ptr<SandriftWorld> world_;
  std::unique_ptr<RayFrameDoor> frame_;
  std::uint64_t failedSize_ = 0;
  std::shared_ptr<Pipeline> developPipeline_;
  ChangePacer pacer_;
  TraceScale traceScale_;
  SandriftSettings settings_{};
  SandriftScene scene_{};
  SandriftScene previousScene_{};
  SandriftFrameUniforms frameUniforms_{};
  double clock_ = 7.2;
  float aspect_ = 0;
  std::uint32_t skyWidth_ = 0, skyHeight_ = 0;
  std::uint64_t frameIndex_ = 0;
  double scaleOverride_ = 0;
  double pixelBudgetOverride_ = 0;
  bool ready_ = false;
  bool worldRemade_ = false;
  bool shown_ = false;
};

std::unique_ptr<EffectModule> makeSandrift();

}  // namespace lum
