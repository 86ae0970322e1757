#pragma once
// Rectil, a neoplastic painting that is never finished: the composition (RectilComposition) fed the time and
// the beats, turned into flat quads on the processor every frame and drawn with one blended pipeline in the
// screen pass. A band being laid in comes down from near the eye onto the canvas.
#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "effect/Effect.h"
#include "hearing/Hearing.h"
#include "places/common/Camera.h"
#include "places/vol1/RectilComposition.h"

namespace lum {

class Pipeline;

struct RectilQuad {
  float x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // canvas units, y up
  float z = 0;                            // towards the eye
  float red = 0, green = 0, blue = 0;     // linear
  float opacity = 1;
};

// 32 bytes, vertex buffer slot 1.
struct RectilVertex {
  float x = 0, y = 0, z = 0;
  float opacity = 0;
  float red = 0, green = 0, blue = 0;
  float unused = 0;
};
static_assert(sizeof(RectilVertex) == 32);

struct RectilView {
  float aspect = 1;
  std::array<float, 3> eye{0, 0, 5};
  Matrix4 matrix;
  float viewHalfWidth = 0;
  float viewHalfHeight = 0;
  float canvasHalf = 0;
};

// The camera five units in front of the canvas, about 28 degrees of vertical view; a zero side counts as 1.
RectilView rectilView(std::uint32_t width, std::uint32_t height);

// Appends the quad's six vertices.
void addRectilQuad(std::vector<RectilVertex>& vertices, const RectilQuad& quad, float canvasHalfWidth,
                   float canvasHalfHeight);

// The wall, cells, planes, ghosts and bands of the composition at `now` into `vertices` (emptied first).
void layoutRectil(std::vector<RectilVertex>& vertices, const RectilComposition& composition, double now,
                  float canvasHalfWidth, float canvasHalfHeight, float viewHalfWidth, float viewHalfHeight);

class RectilEffect final : public EffectModule {
 public:
  static constexpr const char* kTag = "RectilEffect 1.0";
  static constexpr std::size_t kMostVertices = 948;

  bool create(const EffectContext& context) override;
  void hear(const Hearing& hearing) override;
  std::span<const std::shared_ptr<DynamicBuffer>> frameWatchers() override;
  void drawToScreen(const ScreenDraw& screen) override;

  const FrameUniforms& uniforms() const { return uniforms_; }
  const RectilComposition& composition() const { return composition_; }
  std::uint64_t revisions() const { return revisions_; }
  std::uint64_t ridden() const { return ridden_; }
  std::uint32_t vertexCount() const { return vertexCount_; }

 private:
  void reviseOnBeat(const Hearing& hearing, double now);

  RenderDevice* device_ = nullptr;
  RectilComposition composition_;
  std::uint32_t random_ = 0;
  bool opened_ = false;
  std::uint64_t revisions_ = 0;
  std::uint64_t ridden_ = 0;
  std::vector<RectilVertex> vertices_;
  std::uint32_t vertexCount_ = 0;
  std::shared_ptr<DynamicBuffer> vertexBuffer_;
  std::shared_ptr<Pipeline> pipeline_;
  FrameUniforms uniforms_{};
  std::array<std::shared_ptr<DynamicBuffer>, 1> watchers_;
  std::size_t watcherCount_ = 0;
  bool drawn_ = false;
};

std::unique_ptr<EffectModule> makeRectil();

}  // namespace lum
