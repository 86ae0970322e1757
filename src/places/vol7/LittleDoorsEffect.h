#pragma once
// The Little Doors: six little doors on a painted busy board, each opened by its own band of the music. Behind
// the picture door stands the user's picture, or a friend of the deck while none is ready; behind the others
// stand their own friends. `LittleDoorsState` runs the board; this place feeds it the hearing, keeps the
// slideshow in step with the picture door, reports each door's opening and draws one fullscreen triangle.
#include <array>
#include <memory>
#include <vector>

#include "effect/Effect.h"
#include "places/vol7/FriendDeck.h"
#include "places/vol7/LittleDoorsBlock.h"
#include "places/vol7/LittleDoorsState.h"

namespace lum {

class Pipeline;
class Texture;

class LittleDoorsEffect final : public EffectModule {
 public:
  static constexpr const char* kTag = "LittleDoorsEffect 1.0";
  static constexpr std::uint32_t kSeedTag = 0x4C444F52u;    // "LDOR"
  static constexpr std::uint32_t kFriendTag = 0x4C444D42u;  // "LDMB"

  LittleDoorsEffect() = default;
  ~LittleDoorsEffect() override;
  bool create(const EffectContext& context) override;
  void hear(const Hearing& hearing) override;
  void drawToScreen(const ScreenDraw& screen) override;

  const LittleDoorsState& state() const { return state_; }
  const FriendDeck& friends() const { return deck_; }
  std::uint32_t openings() const { return openings_; }
  bool awaitingPicture() const { return awaitingPicture_; }
  bool pictureArrived() const { return pictureArrived_; }
  float aspect() const { return aspect_; }
  float pixelScale() const { return pixelScale_; }

 private:
  bool pictureDoorShut() const;
  void followClosings();
  void followSlideshow(double dt);
  void reportOpenings(bool ready);

  RenderDevice* device_ = nullptr;
  PhotoSlideshow* photos_ = nullptr;
  std::shared_ptr<Pipeline> pipeline_;
  std::shared_ptr<Texture> blank_;
  LittleDoorsState state_;
  float aspect_ = 1;
  float pixelScale_ = 2.0f / 720.0f;
  FriendDeck deck_;
  std::int32_t closingsSeen_ = 0;
  bool awaitingPicture_ = false;
  bool pictureArrived_ = false;
  std::array<bool, LittleDoorsState::kDoors> reported_{};
  std::uint32_t openings_ = 0;
  std::array<float, LittleDoorsBlock::kFloats> block_{};
};

std::unique_ptr<EffectModule> makeLittleDoors();

}  // namespace lum
