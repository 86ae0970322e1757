#pragma once
// Calderine y Urnella: a Santorini terrace over the caldera at dusk, baked once into a picture, with plates
// thrown at its wall on the beat (TavernaThrows), a cat that flees them (TavernaCat), a donkey that crosses when
// the music hushes (TavernaDonkey), two urns swaying to the kick and the hats, smoke, and a poster on the wall.
#include <cstdint>
#include <memory>

#include "effect/Effect.h"
#include "places/vol3/calderine/TavernaCat.h"
#include "places/vol3/calderine/TavernaDonkey.h"
#include "places/vol3/calderine/TavernaThrows.h"
#include "places/vol3/calderine/TavernaUniforms.h"
#include "render/FramePasses.h"

namespace lum {

class Pipeline;
class Texture;

class TavernaEffect final : public EffectModule {
 public:
  static constexpr const char* kTag = "TavernaEffect 1.0";
  static constexpr const char* kPosterName = "calderine-poster-live-at-the-snr-v1.png";

  TavernaEffect();
  ~TavernaEffect() override;
  bool create(const EffectContext& context) override;
  void hear(const Hearing& hearing) override;
  void encode(const FrameEncoder& encoder) override;
  void drawToScreen(const ScreenDraw& screen) override;

  // The wall's poster from the app's resources, or a blank 1×1 texture in its place (the wall is bare); false
  // only when not even the blank one can be made.
  bool loadPoster(AppBundle* bundle);

  const TavernaUniforms& block() const { return block_; }
  double musicTime() const { return musicTime_; }
  float pitch() const { return pitch_; }
  std::uint32_t bar() const { return bar_; }
  float smoothLoud() const { return smoothLoud_; }
  bool baked() const { return baked_; }
  const TavernaThrows& throws() const { return throws_; }
  const TavernaCat& cat() const { return cat_; }
  const TavernaDonkey& donkey() const { return donkey_; }
  const std::shared_ptr<Texture>& poster() const { return poster_; }
  const std::shared_ptr<RenderTarget>& bakeTarget() const { return bake_; }

 private:
  bool makePipelines();
  void readDonkeySwitches();
  void seedCounters();
  void sizeBake(const Hearing& hearing);
  void hearLoudness(const Hearing& hearing, double dt);
  void hearUrns(const Hearing& hearing, double dt);
  bool hearBar(const Hearing& hearing);
  void stepCat(const Hearing& hearing, bool newBar);
  void stepDonkey(const Hearing& hearing, double dt, bool newBar);
  bool dangerAhead() const;
  void hearAmphora(bool newBar);

  RenderDevice* device_ = nullptr;
  std::shared_ptr<Pipeline> frame_, bakePipeline_, plate_, catPipeline_, donkeyPipeline_, urn_, smoke_;
  std::shared_ptr<Texture> poster_;
  std::shared_ptr<RenderTarget> bake_;
  TavernaUniforms block_{};
  TavernaThrows throws_{0, false};
  TavernaCat cat_;
  TavernaDonkey donkey_;
  double musicTime_ = 0;
  bool baked_ = false;
  float peak_ = 0, level_ = 0, ceiling_ = 0, smoothLoud_ = 0.5f;
  float kickGlow_ = 0, hatGlow_ = 0;
  float pitch_ = -1;
  bool pitchFresh_ = false;
  std::uint32_t bar_ = 0;
  double lastBarFloor_ = 0;
  bool haveBar_ = false;
  double donkeyFirst_ = -1;
  float donkeyStartX_ = 9.5f;
  bool donkeyForced_ = false;
  std::uint32_t barSeed_ = 0, lookSeed_ = 0, sectionCounter_ = 0;
  PassDescription bakePass_;
};

std::unique_ptr<EffectModule> makeCalderine();

}  // namespace lum
