#pragma once
// The aquarium: a goldfish tank seen from just behind its front glass, ray traced every frame at a size that
// follows the frame budget and stretched up to the picture. Sand with a pit where a moray lives, a chest whose lid
// snaps open on strong onsets, seven goldfish that wander in the quiet and pose and play tricks to the music,
// caustics from the moving surface on the sand and the fish, and the user's pictures in the room beyond.
#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "effect/Effect.h"
#include "places/vol1/aquarium/AquariumDoorPasses.h"
#include "places/vol1/aquarium/AquariumScene.h"
#include "rays/RayFrameDoor.h"
#include "rays/TraceScale.h"

namespace lum {

class PhotoSlideshow;

class AquariumEffect final : public EffectModule {
 public:
  static constexpr const char* kTag = "AquariumEffect 1.0";

  // The full size for a picture within a pixel budget, and the least stretch of a frame of that size.
  static PixelSize fullSize(std::uint32_t width, std::uint32_t height, double budget);
  static float leastStretch(PixelSize full);
  // The trace scale's top for a path budget given as text (empty: none).
  static double pathTop(const std::string& text);
  // The full size for a picture within the tier's own pixel budget, and the stretches a frame of that size allows:
  // where the processor draws, at most 640 by 360's pixels and one fixed stretch.
  static PixelSize tierFullSize(std::uint32_t width, std::uint32_t height, bool processor);
  static RayFrameScales frameScales(PixelSize full, bool processor);

  ~AquariumEffect() override;
  bool create(const EffectContext& context) override;
  void hear(const Hearing& hearing) override;
  void encode(const FrameEncoder& encoder) override;
  void drawToScreen(const ScreenDraw& screen) override;
  void statistics(std::vector<StatLine>& lines) override;

  const RayFrameDoor* frame() const { return frame_.get(); }
  std::uint64_t frames() const { return frames_; }

 private:
  bool addMeshes();
  void readEnvironment();
  bool ensureFrame(PixelSize full);
  void fillMusic(const Hearing& hearing);
  bool encodeFrame(FramePasses& passes);
  void updateMovingMeshes();

  RenderDevice* device_ = nullptr;
  bool processor_ = false;  // traces at the processor's scale
  FrameDeadlines* deadlines_ = nullptr;
  PhotoSlideshow* slideshow_ = nullptr;
  std::unique_ptr<AquariumScene> scene_;
  AquariumMeshIds meshes_;
  std::shared_ptr<TracedScene> tracedScene_;
  std::unique_ptr<RayFrameDoor> frame_;
  std::unique_ptr<AquariumDoorPasses> passes_;
  bool made_ = false;
  std::shared_ptr<Pipeline> compose_;
  bool raw_ = false;
  double stretchOverride_ = 0;
  double pixelBudgetOverride_ = 0;
  std::vector<vulkan::TracedInstance> instances_;
  std::array<float, 96> traceBlock_{};
  std::uint64_t frames_ = 0;
  bool stretched_ = false;
  TraceScale traceScale_;
  double timeStep_ = 0;
  double seconds_ = 0;
  TankMusic music_;
  std::span<const float> samples_;
  std::uint32_t width_ = 0;
  std::uint32_t height_ = 0;
};

std::unique_ptr<EffectModule> makeAquarium();

}  // namespace lum
