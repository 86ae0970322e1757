#pragma once
// Trails for a place: each frame the place draws its new picture into target A, the stage may blur A into two
// half-size targets, then dims the trail in target B and lays the new picture onto it; the screen pass shows B.
// The place owns the stage and supplies the fade and deposit pipelines, its uniform block and the clear colour.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>

#include "hearing/Hearing.h"
#include "render/FramePasses.h"
#include "render/Resources.h"

namespace lum {

class EncodeScope;
class PassScope;
class RenderDevice;

enum class EchoSceneStart : std::uint8_t { clear = 0, keep = 1, dontCare = 2 };

// What a place hands `fadeAndBlur` each frame.
struct EchoFadeDescription {
  std::shared_ptr<Pipeline> fade;     // drawn first into B, uniforms only, three vertices
  std::shared_ptr<Pipeline> deposit;  // drawn next into B with the new picture in texture slot 0
  std::array<double, 4> clearColour{};  // what B is cleared to in the first frames after new targets
  const FrameUniforms* uniforms = nullptr;  // required
  std::function<void(PassScope&)> alsoDraw;  // more drawing into B after the deposit
  bool blur = false;  // deposit A blurred at half size rather than A itself
};

// Which half-size target a blur pass writes or reads, and A for the first pass's source.
enum class EchoBlurTarget : std::uint8_t { sceneA, blurAcross, blurDown };

struct EchoBlurPass {
  bool down = false;
  EchoBlurTarget target = EchoBlurTarget::blurDown;
  EchoBlurTarget source = EchoBlurTarget::sceneA;
};

// The blur passes: two (across into `blurAcross`, then down into `blurDown`), or one from A into `blurDown`
// with `onePass`; `bothDown` turns the first pass downward too. Answers how many of `passes` are used.
std::size_t planEchoBlur(bool onePass, bool bothDown, std::array<EchoBlurPass, 2>& passes);

// True when `letter` stands anywhere in LUM_WIRE_SKIP (read once a process): b leaves out the blur passes,
// c the fade-and-deposit pass.
bool wireSkips(char letter);

class EchoStage {
 public:
  static constexpr const char* kTag = "EchoStage 1.0";
  // Byte of the blur's uniform copy that says which way it blurs: 0 across, 1 down.
  static constexpr std::size_t kDirectionOffset = 1488;

  // Builds the blur and show pipelines; false, with one log line, when either is refused.
  bool create(RenderDevice& device);
  // Every frame with the picture's size, before the place encodes.
  bool ensureTargets(RenderDevice& device, unsigned width, unsigned height);
  // Makes the four targets when their size changed; false (keeping the old ones) when they cannot be made.
  bool makeTargets(RenderDevice& device, unsigned width, unsigned height);

  // Opens the pass in which the place draws its new picture into A; none when the stage is not ready.
  std::unique_ptr<PassScope> sceneInto(FramePasses& passes, EchoSceneStart start,
                                       const std::array<double, 4>& clearColour,
                                       const std::shared_ptr<RenderTarget>& depth,
                                       std::span<const RenderTarget* const> reads);
  // Records the blur passes (when asked) and the pass that fades B and deposits the new picture onto it.
  void fadeAndBlur(FramePasses& passes, const EchoFadeDescription& description);
  // Draws B inside the screen pass, through `showOverride` when it holds a pipeline, else the stage's own.
  void draw(EncodeScope& scope, const FrameUniforms& uniforms, const std::shared_ptr<Pipeline>* showOverride);

  bool ready() const { return ready_; }
  const std::shared_ptr<RenderTarget>& historyA() const { return historyA_; }
  const std::shared_ptr<RenderTarget>& historyB() const { return historyB_; }
  const std::shared_ptr<RenderTarget>& blurAcross() const { return blurAcross_; }
  const std::shared_ptr<RenderTarget>& blurDown() const { return blurDown_; }
  // The next fade-and-deposit pass clears B rather than keeping it.
  bool clearsTrail() const { return framesSinceRestart_ < kClearedPasses; }

 private:
  static constexpr std::int32_t kClearedPasses = 5;

  RenderTarget* blurTarget(EchoBlurTarget which) const;
  void recordBlur(FramePasses& passes, const FrameUniforms& uniforms);

  std::shared_ptr<RenderTarget> historyA_;
  std::shared_ptr<RenderTarget> historyB_;
  std::shared_ptr<RenderTarget> blurAcross_;
  std::shared_ptr<RenderTarget> blurDown_;
  std::shared_ptr<Pipeline> gaussian_;
  std::shared_ptr<Pipeline> show_;
  std::int32_t restartFrames_ = 2;
  std::int32_t framesSinceRestart_ = 0;
  bool ready_ = false;
  FrameUniforms blurUniforms_{};
  // Refilled each frame, so that their lists keep their memory.
  PassDescription scenePass_;
  PassDescription blurPass_;
  PassDescription trailPass_;
};

}  // namespace lum
