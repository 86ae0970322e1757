#pragma once
// The Dinosaur: a friendly long-necked dinosaur at a lake, munching and swaying to the music. `DinosaurState`
// runs the body, the lake, the visitors and the day; this place feeds it the hearing, keeps the block it draws
// from with the view in front, and measures how far any part of the drawing jumps in one frame.
#include <array>
#include <memory>

#include "effect/Effect.h"
#include "places/vol7/DinosaurState.h"

namespace lum {

class Pipeline;

class DinosaurEffect final : public EffectModule {
 public:
  static constexpr const char* kTag = "DinosaurEffect 1.0";
  static constexpr std::uint32_t kSeedTag = 0x44494E4Fu;  // "DINO"
  using Block = std::array<float, DinosaurState::kFloats>;

  DinosaurEffect();
  ~DinosaurEffect() override;
  bool create(const EffectContext& context) override;
  void hear(const Hearing& hearing) override;
  void drawToScreen(const ScreenDraw& screen) override;
  void statistics(std::vector<StatLine>& lines) override;

  const DinosaurState& state() const { return state_; }
  const Block& block() const { return block_; }

  // The farthest any measured point moved between two blocks, in pixels of a picture 1920 wide at the second
  // block's fit; `part` gets the part that made it. A point that is not finite counts as 1,000,000 units.
  static float largestMovement(const Block& before, const Block& after, std::uint32_t* part);
  // The state's drawing behind the view of a picture `aspect` wide to its `height`.
  static void viewed(const DinosaurState& state, float aspect, std::uint32_t height, Block& block);

 private:
  void startOver(std::uint32_t seed);
  void measureMovement(double dt);

  RenderDevice* device_ = nullptr;
  std::shared_ptr<Pipeline> pipeline_;
  DinosaurState state_;
  std::uint32_t seed_ = 0;
  Block block_{};
  Block previousReference_{};
  Block reference_{};
  float largestMovement_ = 0;
  std::uint32_t largestPart_ = 0;
  float largestSeconds_ = 0;
};

std::unique_ptr<EffectModule> makeDinosaur();

}  // namespace lum
