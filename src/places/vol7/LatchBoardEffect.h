#pragma once
// The Latch Board: six latches on a painted board, each worked by its band of the music, little doors with
// friends behind them, and a big door knocked on the beat that opens on the swells to a mouse under the user's
// picture. `LatchBoardState` runs the board; this place feeds it the hearing, keeps the friend at the big door
// fading to the next, writes the door lines when asked and draws one fullscreen triangle with two pictures.
#include <array>
#include <memory>
#include <vector>

#include "effect/Effect.h"
#include "places/vol7/FriendDeck.h"
#include "places/vol7/LatchBoardBlock.h"
#include "places/vol7/LatchBoardDoorLines.h"
#include "places/vol7/LatchBoardState.h"

namespace lum {

class Pipeline;
class Texture;

class LatchBoardEffect final : public EffectModule {
 public:
  static constexpr const char* kTag = "LatchBoardEffect 1.0";
  static constexpr std::uint32_t kSeedTag = 0x1A7CB0A2u;
  static constexpr std::uint32_t kFriendTag = 0x4C424D42u;  // "LBMB"

  LatchBoardEffect();
  ~LatchBoardEffect() override;
  bool create(const EffectContext& context) override;
  void hear(const Hearing& hearing) override;
  void drawToScreen(const ScreenDraw& screen) override;
  void statistics(std::vector<StatLine>& lines) override;

  const LatchBoardState& state() const { return state_; }
  const FriendDeck& friends() const { return deck_; }

 private:
  void followBigDoorFriend(double dt);

  RenderDevice* device_ = nullptr;
  PhotoSlideshow* photos_ = nullptr;
  std::shared_ptr<Pipeline> pipeline_;
  std::shared_ptr<Texture> blank_;
  LatchBoardState state_;
  float aspect_ = 16.0f / 9.0f;
  std::uint32_t height_ = 1080;
  FriendDeck deck_;
  std::uint64_t lastDoorChanges_ = 0;
  bool logging_ = false;
  LatchBoardDoorLines doorLines_;
  std::vector<std::string> lines_;
  std::array<float, LatchBoardBlock::kFloats> block_{};
};

std::unique_ptr<EffectModule> makeLatchBoard();

}  // namespace lum
