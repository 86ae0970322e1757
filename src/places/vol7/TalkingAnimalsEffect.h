#pragma once
// The Talking Animals: a cow, a sheep, a goat, a dog and a duck at a fence, each mouth talking to its part of
// the music. This place splits the band levels five ways, steps `TalkingAnimalsState` once a frame, refreshes
// the block of values and draws it with one fullscreen triangle; with verbose lines on it reports each section
// event and, every five seconds of frames, what the animals heard.
#include <array>
#include <memory>

#include "effect/Effect.h"
#include "places/vol7/TalkingAnimalsState.h"

namespace lum {

class Pipeline;

class TalkingAnimalsEffect final : public EffectModule {
 public:
  static constexpr const char* kTag = "TalkingAnimalsEffect 1.0";
  static constexpr std::uint32_t kSeedTag = 1413566029u;

  TalkingAnimalsEffect();
  ~TalkingAnimalsEffect() override;
  bool create(const EffectContext& context) override;
  void hear(const Hearing& hearing) override;
  void drawToScreen(const ScreenDraw& screen) override;

  const TalkingAnimalsState& state() const { return state_; }
  const std::array<float, TalkingAnimalsState::kBlockFloats>& block() const { return block_; }

 private:
  TalkingAnimalsInput inputFrom(const Hearing& hearing) const;
  void reportSection(const Hearing& hearing) const;
  void reportHeard(const TalkingAnimalsInput& input) const;

  RenderDevice* device_ = nullptr;
  std::shared_ptr<Pipeline> pipeline_;
  TalkingAnimalsState state_;
  std::array<float, TalkingAnimalsState::kBlockFloats> block_{};
  double framesSeconds_ = 0;
  double lastReport_ = 0;
};

std::unique_ptr<EffectModule> makeTalkingAnimals();

}  // namespace lum
