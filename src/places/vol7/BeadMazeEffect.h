#pragma once
// The Bead Maze: a wooden busy box with five painted wires looping over it, three or four beads on each. Each
// wire hears its own slice of the music and now and then carries its beads over its humps to the other end; one
// wire at a time leads and its beads glow. The only busy box drawn from meshes: the room behind, then the toy's
// base and wire tubes, then the beads, all depth-tested in the screen pass.
#include <array>
#include <memory>

#include "effect/Effect.h"
#include "places/vol7/BeadMazeEar.h"
#include "places/vol7/BeadMazeGeometry.h"
#include "places/vol7/BeadMazeKeptToy.h"
#include "places/vol7/BeadMazeMotion.h"
#include "places/vol7/BeadMazeView.h"
#include "places/vol7/BusyFrameLog.h"

namespace lum {

class Buffer;
class DepthState;
class EncodeScope;
class Pipeline;

// The seed tag itself when seeds are fixed, else the launch's seed for it.
std::uint32_t beadMazeSeed(std::uint32_t tag, std::uint32_t launchNumber);

class BeadMazeEffect final : public EffectModule {
 public:
  static constexpr const char* kTag = "BeadMazeEffect 1.2";
  static constexpr std::uint32_t kSeedTag = 0xBEAD3A2Eu;

  bool create(const EffectContext& context) override;
  void hear(const Hearing& hearing) override;
  void encode(const FrameEncoder& encoder) override;
  void drawToScreen(const ScreenDraw& screen) override;

  const BeadMazeEar& ear() const { return ear_; }
  const BeadMazeMotion& motion() const { return motion_; }
  const BeadMazeSway& sway() const { return sway_; }
  const BeadMazeKeptToy& keptToy() const { return kept_; }

 private:
  bool makePipelines();
  bool makeToy();
  void writeLogRow(const Hearing& hearing, double dt);
  void fillBlock(PixelSize size, double yaw);
  void drawRoomAndToy(EncodeScope& scope, const std::shared_ptr<DepthState>& depthOff,
                      const std::shared_ptr<DepthState>& depthOn);

  RenderDevice* device_ = nullptr;
  std::shared_ptr<Pipeline> roomPipeline_;
  std::shared_ptr<Pipeline> toyPipeline_;
  std::shared_ptr<Pipeline> beadPipeline_;
  std::shared_ptr<Buffer> toyVertices_;
  std::shared_ptr<Buffer> toyIndices_;
  std::uint32_t toyIndexCount_ = 0;
  BeadWires wires_;
  BeadMazeEar ear_;
  BeadMazeMotion motion_;
  BeadMazeSway sway_;
  BeadMazeKeptToy kept_;
  std::array<float, kBeadMazeBlockFloats> block_{};
  BusyFrameLog log_;
  std::uint32_t seed_ = 0;
};

std::unique_ptr<EffectModule> makeBeadMaze();

}  // namespace lum
