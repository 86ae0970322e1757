#pragma once
// The aquarium's graphics work each frame: a kernel moves the water's surface, a kernel casts the caustic rays
// of a 577 x 201 grid through it down to the sand's level and the fish's plane, two additive passes splat that
// grid into the two caustic maps, and the trace kernel draws the tank into the traced frame with ray queries.
// The caustic rays land on level planes rather than being traced through the scene: on the software graphics
// a ray query for each of them doubled the frame's cost, and the maps are read by height-less x and z anyway.
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "render/FramePasses.h"
#include "render/Geometry.h"
#include "render/RenderDevice.h"

namespace lum {

struct RayFrameDoor;

class AquariumDoorPasses {
 public:
  static constexpr const char* kTag = "AquariumDoorPasses 1.0";
  static constexpr std::uint32_t kRayColumns = 577;
  static constexpr std::uint32_t kRayRows = 201;
  static constexpr std::uint32_t kRayRecordBytes = 64;

  // Where the graphics are drawn by the processor the caustics cast every second ray of each row and column and
  // splat them as cells four times as large with one sample a pixel (a corner's light is weighed against its
  // nearest cast neighbours, so a cell gathers the same light), and the surface has a quarter of its cells.
  static constexpr std::uint32_t kProcessorRayStride = 2;
  // The fish's plane is splatted from every fourth ray there: its map has half the sand's sides and lights only
  // the fish, small in the picture, so its cells stay two texels across.
  static constexpr std::uint32_t kProcessorFishRayStride = 4;
  static constexpr std::uint32_t kSurfaceColumns = 256, kSurfaceRows = 80;
  static constexpr std::uint32_t kProcessorSurfaceColumns = 128, kProcessorSurfaceRows = 40;

  // None, with one line, when any part could not be made. `processor` takes the processor's sizes above.
  static std::unique_ptr<AquariumDoorPasses> make(RenderDevice& device, bool processor);

  // The surface's cells along x and z, and the caustic rays cast along each row and column.
  static GridSize surfaceCells(bool processor);
  static GridSize causticRays(bool processor);
  // Every how many rays of each row and column the sand's and the fish's plane's splats join.
  static std::uint32_t sandSplatStride(bool processor);
  static std::uint32_t fishSplatStride(bool processor);
  // The sand's caustic map (the fish's plane has one of half its sides): on the processor half as wide and high,
  // still finer than the sand in its quarter-size trace.
  static PixelSize causticMapSize(bool processor);
  // Whether a frame casts the caustics anew: every frame, or on the processor every second frame, the others
  // lighting the sand with the maps cast the frame before (the waves that move them are slow beside the frames).
  static bool castsCaustics(std::uint64_t frame, bool processor);

  // The splat's triangles over every `stride`-th ray of the grid's rows and columns, two a cell.
  static std::vector<std::uint32_t> gridIndices(std::uint32_t stride);

  bool encodeWaves(FramePasses& passes, TracedScene& scene, int surfaceMesh, const std::array<float, 196>& waves);
  bool encodeCaustics(FramePasses& passes, const std::array<float, 196>& waves,
                      const std::array<float, 16>& caustic);
  bool encodeTrace(FramePasses& passes, const std::shared_ptr<TracedScene>& scene, const RayFrameDoor& frame,
                   const std::array<float, 96>& trace, const std::array<float, 192>& fish,
                   const std::shared_ptr<Texture>& current, const std::shared_ptr<Texture>& incoming);

 private:
  // The triangles one splat draws: shared with the other splat where both join the same rays.
  struct SplatGrid {
    std::shared_ptr<Buffer> indices;
    std::uint32_t count = 0;
  };

  static SplatGrid splatGrid(RenderDevice& device, std::uint32_t stride);
  bool splat(FramePasses& passes, const char* label, const std::shared_ptr<Pipeline>& pipeline,
             const SplatGrid& grid, RenderTarget* samples, RenderTarget& map, const std::array<float, 16>& caustic);

  std::shared_ptr<KernelPipeline> waves_;
  std::shared_ptr<KernelPipeline> causticRays_;
  std::shared_ptr<KernelPipeline> trace_;
  std::shared_ptr<Pipeline> caustic_;
  std::shared_ptr<Pipeline> fishCaustic_;
  std::shared_ptr<Buffer> rays_;
  SplatGrid sandGrid_;
  SplatGrid fishGrid_;
  std::shared_ptr<RenderTarget> causticMap_;
  std::shared_ptr<RenderTarget> causticSamples_;  // none when the splat takes one sample
  std::shared_ptr<RenderTarget> fishCausticMap_;
  std::shared_ptr<RenderTarget> fishCausticSamples_;  // likewise
  bool processor_ = false;
  // Refilled each frame in the memory of the last, so that a steady frame allocates nothing.
  KernelPassDescription wavesPass_;
  KernelPassDescription raysPass_;
  KernelPassDescription tracePass_;
  PassDescription splatPass_;
};

}  // namespace lum
