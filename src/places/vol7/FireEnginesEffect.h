#pragma once
// Fire Engines: a toy ladder engine in a playroom with a pumper, a firefighter and up to three bobbing toys;
// the ladder rises with the melody, the hose throws water with the low band, the pumper performs little acts,
// and on the wall hangs the user's picture (changed when the board changes with the music's sections) or, with
// none chosen, one of the nine friends. `FireEnginesRig` moves everything; this place feeds it the hearing,
// turns the pictures, logs a row a frame when asked and draws one fullscreen triangle.
#include <array>
#include <memory>

#include "effect/Effect.h"
#include "places/vol7/BusyFrameLog.h"
#include "places/vol7/FireEnginesRig.h"
#include "places/vol7/FriendDeck.h"

namespace lum {

class Pipeline;
class Texture;

using FireEnginesBlock = std::array<float, 676>;

class FireEnginesEffect final : public EffectModule {
 public:
  static constexpr const char* kTag = "FireEnginesEffect 1.2";
  static constexpr std::uint32_t kSeedTag = 0xF12E0E75u;
  static constexpr std::uint32_t kFriendTag = 0x46454D42u;

  FireEnginesEffect();
  ~FireEnginesEffect() override;
  bool create(const EffectContext& context) override;
  void hear(const Hearing& hearing) override;
  void drawToScreen(const ScreenDraw& screen) override;
  void statistics(std::vector<StatLine>& lines) override;

  const FireEnginesRig& rig() const { return rig_; }
  const FireEnginesBlock& block() const { return block_; }
  const FriendDeck& friends() const { return friends_; }

 private:
  FireEnginesInput inputFrom(const Hearing& hearing) const;
  void writeLogRow(const FireEnginesInput& in);
  void turnPictures(double d);
  void fillBlock();

  RenderDevice* device_ = nullptr;
  PhotoSlideshow* photos_ = nullptr;
  std::shared_ptr<Pipeline> pipeline_;
  std::shared_ptr<Texture> blank_;
  FireEnginesRig rig_;
  float aspect_ = 1;
  float pixel_ = 0.001f;
  float sceneWidth_ = 1;
  float sceneHeight_ = 1;
  FireEnginesBlock block_{};
  std::shared_ptr<Texture> picture_;
  std::shared_ptr<Texture> incoming_;
  double turn_ = 0;
  double turnSpeed_ = 0;
  FriendDeck friends_;
  std::int32_t seenBoardChanges_ = 0;
  std::uint32_t seenGeneration_ = 0;
  bool generationRead_ = false;
  bool wantPicture_ = true;
  BusyFrameLog log_;
  std::uint32_t seed_ = 0;
};

std::unique_ptr<EffectModule> makeFireEngines();

}  // namespace lum
