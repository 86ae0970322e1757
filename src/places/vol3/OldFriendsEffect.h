#pragma once
// 1MM: up to a million particles on the GPU in four coloured families, each family following its own attractor
// (OldFriendsFamilies) around a wandering leader, splatted into a half-size picture, laid over a sideways-smeared
// copy of the previous frame and shown. The GPU side is OldFriendsPasses; this is the place.
#include <array>
#include <memory>

#include "effect/CanvasStage.h"
#include "effect/Effect.h"
#include "places/vol3/OldFriendsFamilies.h"
#include "places/vol3/OldFriendsPasses.h"
#include "render/FramePasses.h"

namespace lum {

class Pipeline;

class OldFriendsEffect final : public EffectModule {
 public:
  static constexpr const char* kTag = "OldFriendsEffect 1.0";
  static constexpr float kStepSeconds = 0.0332333f;

  bool create(const EffectContext& context) override;
  void hear(const Hearing& hearing) override;
  void encode(const FrameEncoder& encoder) override;
  void drawToScreen(const ScreenDraw& screen) override;

  const OldFriendsFamilies* families() const { return families_.get(); }
  const OldFriendsPasses* passes() const { return passes_.get(); }
  const OldFriendsUniforms& block() const { return block_; }
  const std::array<float, 8>& smear() const { return smear_; }
  const CanvasStage& canvasStage() const { return stage_; }
  bool stepsThisFrame() const { return stepNow_; }

 private:
  void followBeats(const Hearing& hearing, float dt);
  void timeStep(float dt);
  void fillBlock(const Hearing& hearing, float dt, float aspect);
  void fillSmear(float dt, float aspect);
  void smearSideways(FramePasses& passes, const RenderTarget*& source);

  RenderDevice* device_ = nullptr;
  std::unique_ptr<OldFriendsFamilies> families_;
  std::unique_ptr<OldFriendsPasses> passes_;
  std::shared_ptr<Pipeline> compose_;
  std::shared_ptr<Pipeline> canvas_;
  std::shared_ptr<Pipeline> blur_;
  CanvasStage stage_;
  std::shared_ptr<RenderTarget> particles_;
  std::shared_ptr<RenderTarget> blurred_;
  OldFriendsUniforms block_{};
  std::array<OldFriendsSubflock, OldFriendsFamilies::kFamilies> subflocks_{};
  unsigned subflockCount_ = 0;
  std::array<float, 8> smear_{};
  std::array<float, 8> blurSmear_{};
  FrameUniforms uniforms_{};
  int taps_ = 4;
  double lastBeats_ = 0;
  float beatPulse_ = 0;
  double sinceBeat_ = 1000;
  float beatSign_ = 1;
  float beatAmplitude_ = 0;
  bool newBeat_ = false;
  float level_ = 0;
  float pending_ = 0;
  bool stepNow_ = false;
  bool firstStepDone_ = false;
  std::uint32_t frames_ = 0;
  bool paused_ = false;
  bool processor_ = false;
  PassDescription blurPass_;
};

std::unique_ptr<EffectModule> makeOldFriends();

}  // namespace lum
