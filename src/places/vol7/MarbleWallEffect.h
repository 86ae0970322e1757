#pragma once
// The Marble Wall: four smiling marbles on a wooden run fixed to a wall, let go from their doors by their band
// groups, rolling through a corkscrew or down the trap chute onto a seesaw that kicks tip to and fro, hopping
// into a cup and carried back up. The ear and the state live in the place from its making, so a frame never
// waits for them; this place steps them, logs a row a frame when asked and draws one fullscreen triangle.
#include <array>
#include <memory>

#include "effect/Effect.h"
#include "places/vol7/BusyFrameLog.h"
#include "places/vol7/MarbleRun.h"
#include "places/vol7/MarbleWallEar.h"
#include "places/vol7/MarbleWallState.h"

namespace lum {

class Pipeline;

using MarbleWallBlock = std::array<float, 64>;

// What the shader is told of a marble's place: 0 in a cup, 1 behind the corkscrew, 2 at a door, 3 in the trap
// chute, 4 hopping, 5 in front, 6 queued.
float marbleWhere(const Marble& marble);

class MarbleWallEffect final : public EffectModule {
 public:
  static constexpr const char* kTag = "MarbleWallEffect 1.0";
  static constexpr std::uint32_t kSeedTag = 0x4D41524Cu;

  ~MarbleWallEffect() override;
  bool create(const EffectContext& context) override;
  void hear(const Hearing& hearing) override;
  void drawToScreen(const ScreenDraw& screen) override;

  MarbleWallBlock fillBlock(float width, float height) const;
  const MarbleWallState& state() const { return state_; }
  const MarbleWallEar& ear() const { return ear_; }
  const MarbleRun& run() const { return run_; }

 private:
  void writeLogRow(const Hearing& hearing);

  RenderDevice* device_ = nullptr;
  std::shared_ptr<Pipeline> pipeline_;
  MarbleRun run_;
  MarbleWallEar ear_;
  MarbleWallState state_;
  BusyFrameLog log_;
  std::uint32_t seed_ = 0;
};

std::unique_ptr<EffectModule> makeMarbleWall();

}  // namespace lum
