#pragma once
// Fortress Fromage: a cannon on a fortress wall at sunset fires numbered billiard balls, on every other beat,
// at huge slices of cheese that shout back in their own languages; a slice full of holes flies off and the
// next of seven drops in under its cloth banner. The scenery is baked once for each picture size into two
// pictures; the cheese, the cannon and everything that moves are drawn from one block every frame.
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "effect/Effect.h"
#include "places/vol3/cheese/FortressShow.h"

namespace lum {

class Pipeline;
class RenderDevice;
class Texture;
class TextRasterizer;

// The 64 bytes one shouted word is drawn with.
struct FortressBurstBlock {
  std::array<float, 4> placement{};  // offset x, y, height, tilt
  std::array<float, 4> first{};      // the style's first colour, the word's aspect
  std::array<float, 4> second{};     // the style's second colour, the word's age in seconds
  std::array<float, 4> picture{};    // the picture's aspect
};
static_assert(sizeof(FortressBurstBlock) == 64);

// The first cheese: LUM_FORTRESS_CHEESE's leading whole number held within 0 to 6 (0 for text that does not
// begin with one) when given, else 0 with fixed seeds, else the seeded choice.
std::uint32_t chooseFortressCheese(const char* chosen, bool fixed, std::uint32_t seed);

class FortressEffect final : public EffectModule {
 public:
  static constexpr const char* kTag = "FortressEffect 1.0";

  FortressEffect();
  ~FortressEffect() override;
  bool create(const EffectContext& context) override;
  void hear(const Hearing& hearing) override;
  void encode(const FrameEncoder& encoder) override;
  void drawToScreen(const ScreenDraw& screen) override;

  const FortressShow& show() const { return *show_; }
  bool baked() const { return baked_; }
  const std::shared_ptr<RenderTarget>& scenery(int which) const { return scenery_[std::size_t(which)]; }

 private:
  struct Word {
    std::shared_ptr<Texture> texture;
    float aspect = 4;
  };
  bool makePipelines();
  Word setWords(const char* text, double points, const char* face);
  void setLabelsAndWords();
  void ensureScenery(const Hearing& hearing);
  void drawBursts(EncodeScope& scope);

  RenderDevice* device_ = nullptr;
  TextRasterizer* text_ = nullptr;
  struct Pipelines {
    std::shared_ptr<Pipeline> fortress, bake, ball, smoke, banner, lob, burst, rack;
  } pipelines_;
  std::array<std::shared_ptr<RenderTarget>, 2> scenery_;
  bool baked_ = false;
  std::array<Word, kFortressCheeses> labels_;
  std::array<std::vector<Word>, kFortressCheeses> words_;
  std::optional<FortressShow> show_;
  FortressCloth cloth_;
};

std::unique_ptr<EffectModule> makeCheese();

}  // namespace lum
