#pragma once
// Fireplace: a modern living room with a gas fire set into the far wall, a television above it, two framed
// prints, two brass vessels on the floor and a bed of small stones under the flames. The room is path traced
// with ray queries, one sample a pixel a frame into a converging picture; its walls are baked once into a light
// map, the flames live in a small volume grid driven by the music, the television shows the user's video (or a
// slideshow picture) and the prints the latest slideshow pictures.
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "effect/Effect.h"
#include "places/vol2/FireplaceCamera.h"
#include "places/vol2/FireplaceDoorPasses.h"
#include "places/vol2/FireplaceRoom.h"
#include "places/vol2/FireplaceUniforms.h"
#include "render/Resources.h"

namespace lum {

class Pipeline;
class Texture;
class TracedScene;

class FireplaceEffect final : public EffectModule {
 public:
  static constexpr const char* kTag = "FireplaceEffect 1.0";
  static constexpr std::uint32_t kBakeSamples = 256;

  // The light map's samples a texel and the bake steps a frame. On a device that draws with the processor a
  // bake step costs about twice the frame's own trace, so the map takes a quarter of the samples (its smoothing
  // hides the rest of the grain), two a frame: the room settles within its first 32 frames rather than 256.
  struct BakePace {
    std::uint32_t samples = kBakeSamples;
    std::uint32_t stepsAFrame = 1;
  };
  static BakePace bakePace(bool processor);

  ~FireplaceEffect() override;
  bool create(const EffectContext& context) override;
  void hear(const Hearing& hearing) override;
  void encode(const FrameEncoder& encoder) override;
  void drawToScreen(const ScreenDraw& screen) override;
  void statistics(std::vector<StatLine>& lines) override;
  CommandResult command(std::uint8_t code, std::int32_t direction) override;

  const FireplaceUniforms& uniforms() const { return uniforms_; }
  const FireplaceLayout& layout() const { return layout_; }
  std::uint32_t samples() const { return samples_; }
  std::uint32_t lightMapSamples() const { return lightMapSamples_; }
  bool lightMapBaked() const { return lightMapBaked_; }
  const FireState& fire() const { return fire_; }
  FireplaceDoorPasses* passes() { return passes_.get(); }
  // The triangles of the room last built, as its meshes hold them.
  std::uint64_t triangles() const { return triangles_; }

 private:
  bool rebuildRoom(float aspect);
  bool addRoomMesh(TracedScene& scene, const RoomMesh& mesh, std::int32_t material, const char* name);
  void aim();
  // False when the trace's targets cannot be made: the frame is not traced.
  bool sizeTrace(std::uint32_t width, std::uint32_t height);
  void followMusic(const Hearing& hearing);
  void bakeLightMap(FramePasses& passes, const SceneBinder& binder);
  // Fills the prints' pictures and fields; answers the television's source, or none.
  const Texture* choosePictures(std::array<const TextureReadView*, 3>& pictures);
  void statusLine();

  RenderDevice* device_ = nullptr;
  // Draws with the processor: traces a sixteenth of 1280 by 720 at most, bakes a coarser light map and keeps the
  // flames in a smaller grid.
  bool processor_ = false;
  PhotoSlideshow* photos_ = nullptr;
  VideoWall* videoWall_ = nullptr;
  std::shared_ptr<TracedScene> scene_;
  SceneBinder binder_;
  std::unique_ptr<FireplaceDoorPasses> passes_;
  std::shared_ptr<Pipeline> compose_;
  std::vector<vulkan::TracedInstance> instances_;
  FireplaceUniforms uniforms_{};
  FireplaceLayout layout_{};
  double widthFactor_ = 1.0;
  float builtAspect_ = 0;
  std::uint32_t samples_ = 0;
  std::uint32_t termsOff_ = 0;
  std::array<std::shared_ptr<Texture>, 3> pictures_{};
  std::shared_ptr<Texture> video_;
  std::uint32_t lightMapSamples_ = 0;
  bool lightMapBaked_ = false;
  FireplaceCamera camera_;
  FireState fire_{};
  double lastDt_ = 0;
  std::uint32_t width_ = 0, height_ = 0;
  std::uint32_t traceWidth_ = 0, traceHeight_ = 0;
  bool tracedThisFrame_ = false;
  std::int32_t statusCountdown_ = 0;
  std::uint64_t triangles_ = 0;
};

std::unique_ptr<EffectModule> makeFireplace();

}  // namespace lum
