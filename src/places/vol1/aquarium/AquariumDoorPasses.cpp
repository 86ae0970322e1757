/*
 * Makes and encodes the aquarium's passes. make builds three kernels, two additive splat
 * pipelines, the ray buffer, the index grids and the caustic maps, with 4-sample targets only for
 * the graphics chip; a device that draws with the processor gets half-size maps, sparser rays and
 * caustics every other frame. Each frame encodeWaves moves the water surface's vertices,
 * encodeCaustics turns the rays into the sand and fish-plane caustic maps, and encodeTrace, which
 * samples both maps, follows the caustics.
 */
#include "places/vol1/aquarium/AquariumDoorPasses.h"

#include <vector>

#include "os/Log.h"
#include "render/EncodeScope.h"
#include "render/KernelScope.h"
#include "render/PassScope.h"
#include "render/PipelineDescription.h"
#include "render/TextureDescription.h"
#include "rays/RayFrameDoor.h"

namespace lum {
namespace {

constexpr GridSize kGroup{8, 8, 1};

// Additive blending sums overlapping ray triangles into light; the grid's stride goes in as a
// pipeline constant.
std::shared_ptr<Pipeline> splatPipeline(RenderDevice& device, const char* vertex, const char* fragment,
                                        std::uint32_t samples, std::uint32_t stride) {
  PipelineDescription description;
  description.constants.push_back({0, 1, stride});
  description.vertex = vertex;
  description.fragment = fragment;
  description.colors = {PixelFormat::RGBA16Float};
  description.blendMode = PipelineDescription::kAdditive;
  description.samples = samples;
  return device.createDescribedPipeline(description);
}

std::shared_ptr<RenderTarget> causticTarget(RenderDevice& device, std::uint32_t width, std::uint32_t height,
                                            bool samples, std::uint32_t levels) {
  TextureDescription description = describePicture(width, height, PixelFormat::RGBA16Float);
  // A 4-sample target is never read: it is only drawn into and resolved into the readable map.
  description.read = samples ? 0 : 1;
  description.samples = samples ? 4 : 1;
  description.mipLevels = levels;
  return device.createRenderTarget(description);
}

}  // namespace

GridSize AquariumDoorPasses::surfaceCells(bool processor) {
  return processor ? GridSize{kProcessorSurfaceColumns, kProcessorSurfaceRows, 1} : GridSize{kSurfaceColumns, kSurfaceRows, 1};
}

PixelSize AquariumDoorPasses::causticMapSize(bool processor) {
  return processor ? PixelSize{576, 200} : PixelSize{1152, 400};
}

bool AquariumDoorPasses::castsCaustics(std::uint64_t frame, bool processor) { return !processor || frame % 2 == 0; }

GridSize AquariumDoorPasses::causticRays(bool processor) {
  const std::uint32_t s = processor ? kProcessorRayStride : 1;
  // Rays at 0, s, 2s and on up to the last index: (N − 1) / s + 1 of them, so 9 columns with
  // stride 2 give 5.
  return {(kRayColumns - 1) / s + 1, (kRayRows - 1) / s + 1, 1};
}

std::uint32_t AquariumDoorPasses::sandSplatStride(bool processor) { return processor ? kProcessorRayStride : 1; }

std::uint32_t AquariumDoorPasses::fishSplatStride(bool processor) { return processor ? kProcessorFishRayStride : 1; }

// Two triangles per s × s square of the ray grid, indexing rays in the full-width buffer so a
// stride skips rays rather than packing them; stride 0 counts as 1. With s = 2 the corner square
// is rays 0, 2 and 2w, then 2, 2w + 2 and 2w. The reserve matches the loop's exact count.
std::vector<std::uint32_t> AquariumDoorPasses::gridIndices(std::uint32_t stride) {
  constexpr std::uint32_t w = kRayColumns;
  const std::uint32_t s = stride == 0 ? 1 : stride;
  std::vector<std::uint32_t> out;
  out.reserve(std::size_t{(kRayRows - 1) / s} * ((w - 1) / s) * 6);
  for (std::uint32_t row = 0; row + s < kRayRows; row += s)
    for (std::uint32_t column = 0; column + s < w; column += s) {
      const std::uint32_t f = row * w + column, right = f + s, below = f + s * w;
      out.insert(out.end(), {f, right, below, right, below + s, below});
    }
  return out;
}

AquariumDoorPasses::SplatGrid AquariumDoorPasses::splatGrid(RenderDevice& device, std::uint32_t stride) {
  const std::vector<std::uint32_t> indices = gridIndices(stride);
  return {device.createBuffer(indices.data(), indices.size() * sizeof(std::uint32_t)),
          static_cast<std::uint32_t>(indices.size())};
}

std::unique_ptr<AquariumDoorPasses> AquariumDoorPasses::make(RenderDevice& device, bool processor) {
  auto made = std::unique_ptr<AquariumDoorPasses>(new AquariumDoorPasses());
  AquariumDoorPasses& p = *made;
  const std::uint32_t samples = processor ? 1 : 4;
  const std::uint32_t sandStride = sandSplatStride(processor), fishStride = fishSplatStride(processor);
  p.processor_ = processor;
  p.waves_ = device.makeKernel("aquariumWaves");
  p.causticRays_ = device.makeKernel("aquariumCausticRays");
  p.trace_ = device.makeKernel("aquariumTrace");
  p.caustic_ = splatPipeline(device, "aquariumCausticVertex", "aquariumCausticFragment", samples, sandStride);
  p.fishCaustic_ =
      splatPipeline(device, "aquariumCausticFishVertex", "aquariumCausticFishFragment", samples, fishStride);
  // The rays start as zeros, one record for every ray of the full grid whatever the stride.
  const std::vector<std::uint8_t> zeros(std::size_t{kRayColumns} * kRayRows * kRayRecordBytes, 0);
  p.rays_ = device.createStorageBuffer(zeros.data(), zeros.size());
  p.sandGrid_ = splatGrid(device, sandStride);
  // Equal strides share one index buffer.
  p.fishGrid_ = fishStride == sandStride ? p.sandGrid_ : splatGrid(device, fishStride);
  const PixelSize sand = causticMapSize(processor), plane{sand.width / 2, sand.height / 2};
  // The sand map gets a full mip chain (11 levels at 1152 wide, 10 at 576) for encodeCaustics to
  // fill; the fish-plane map is half each side with one level.
  p.causticMap_ = causticTarget(device, sand.width, sand.height, false, processor ? 10 : 11);
  p.fishCausticMap_ = causticTarget(device, plane.width, plane.height, false, 1);
  if (!processor) {
    p.causticSamples_ = causticTarget(device, sand.width, sand.height, true, 1);
    p.fishCausticSamples_ = causticTarget(device, plane.width, plane.height, true, 1);
  }
  const bool samplesMade = processor || (p.causticSamples_ && p.fishCausticSamples_);
  if (!p.waves_ || !p.causticRays_ || !p.trace_ || !p.caustic_ || !p.fishCaustic_ || !p.rays_ || !p.sandGrid_.indices ||
      !p.fishGrid_.indices ||
      !p.causticMap_ || !p.fishCausticMap_ || !samplesMade) {
    logErr(
        "%s: the aquarium's passes could not all be made (a message just above says which), so the effect cannot "
        "run.  Any other effect still will.\n",
        kTag);
    // Returning null drops every piece already made along with `made`.
    return nullptr;
  }
  return made;
}

bool AquariumDoorPasses::encodeWaves(FramePasses& passes, TracedScene& scene, int surfaceMesh,
                                     const std::array<float, 196>& waves) {
  // A negative mesh index or a mesh without deformable vertices draws no waves.
  if (surfaceMesh < 0) return false;
  const std::shared_ptr<Buffer> vertices = scene.deformVertices(static_cast<unsigned>(surfaceMesh));
  if (!vertices) return false;
  wavesPass_.label.assign("the aquarium's waves");
  wavesPass_.buffersWritten.assign(1, vertices.get());
  std::unique_ptr<KernelScope> scope = passes.kernelPass(wavesPass_);
  if (!scope) return false;
  scope->setPipeline(waves_);
  scope->setBuffer(vertices, 0);
  scope->setBytes(waves.data(), sizeof waves, 2);
  const GridSize cells = surfaceCells(processor_);
  // One thread per vertex: a grid of c × r cells has (c + 1) × (r + 1) vertices.
  scope->dispatchThreads({cells.x + 1, cells.y + 1, 1}, kGroup);
  return true;
}

bool AquariumDoorPasses::encodeCaustics(FramePasses& passes, const std::array<float, 196>& waves,
                                        const std::array<float, 16>& caustic) {
  raysPass_.label.assign("the aquarium's caustic rays");
  raysPass_.buffersWritten.assign(1, rays_.get());
  {
    std::unique_ptr<KernelScope> scope = passes.kernelPass(raysPass_);
    if (!scope) return false;
    scope->setPipeline(causticRays_);
    scope->setBuffer(rays_, 0);
    scope->setBytes(waves.data(), sizeof waves, 1);
    scope->setBytes(caustic.data(), sizeof caustic, 2);
    scope->dispatchThreads(causticRays(processor_), kGroup);
  }
  // Both splats are encoded even if the first fails; only the sand map gets its mip levels, and
  // only when both succeeded.
  const bool sand =
      splat(passes, "the aquarium's caustic map", caustic_, sandGrid_, causticSamples_.get(), *causticMap_, caustic);
  const bool plane = splat(passes, "the aquarium's caustic map on the fish's plane", fishCaustic_, fishGrid_,
                           fishCausticSamples_.get(), *fishCausticMap_, caustic);
  return sand && plane && passes.makeLevels(*causticMap_);
}

bool AquariumDoorPasses::splat(FramePasses& passes, const char* label, const std::shared_ptr<Pipeline>& pipeline,
                               const SplatGrid& grid, RenderTarget* samples, RenderTarget& map,
                               const std::array<float, 16>& caustic) {
  splatPass_.label.assign(label);
  // splatPass_ serves both splats, so each field is reset every time, including lists the other
  // use may have left.
  splatPass_.colorAttachments.assign(1, ColorAttachment{});
  ColorAttachment& colour = splatPass_.colorAttachments[0];
  // Cleared each frame because the pipeline adds into it.
  colour.load = LoadAction::Clear;
  if (samples != nullptr) {
    // With samples the splat is drawn at 4 samples, not kept, and resolved into the map.
    colour.target = samples;
    colour.store = StoreAction::DontCare;
    colour.resolveTarget = &map;
  } else {
    colour.target = &map;
    colour.store = StoreAction::Store;
  }
  splatPass_.buffersWritten.clear();
  splatPass_.reads.clear();
  std::unique_ptr<PassScope> scope = passes.renderPass(splatPass_);
  if (!scope) return false;
  scope->setPipeline(pipeline);
  scope->setCullMode(EncodeScope::CullMode::None);
  scope->setVertexBuffer(rays_, 1);
  scope->setFragmentBytes(caustic.data(), sizeof caustic, 0);
  scope->drawIndexedTriangles(grid.indices, grid.count);
  return true;
}

bool AquariumDoorPasses::encodeTrace(FramePasses& passes, const std::shared_ptr<TracedScene>& scene,
                                     const RayFrameDoor& frame, const std::array<float, 96>& trace,
                                     const std::array<float, 192>& fish, const std::shared_ptr<Texture>& current,
                                     const std::shared_ptr<Texture>& incoming) {
  tracePass_.label.assign("the aquarium's trace");
  tracePass_.targetsWritten.assign({frame.tracedColour.get(), frame.tracedDepth.get(), frame.tracedPair.get()});
  // Both caustic maps are listed as read, since the kernel samples them at slots 3 and 6.
  tracePass_.reads.assign({causticMap_.get(), fishCausticMap_.get()});
  std::unique_ptr<KernelScope> scope = passes.kernelPass(tracePass_);
  if (!scope) return false;
  scope->setPipeline(trace_);
  scope->setWritableTexture(*frame.tracedColour, 0);
  scope->setWritableTexture(*frame.tracedDepth, 1);
  scope->setWritableTexture(*frame.tracedPair, 2);
  scope->setTexture(causticMap_->readView(), 3);
  // Without a current picture the sand caustic map fills slot 4, and a missing incoming picture
  // repeats the shown one, so slots 4 and 5 are always bound.
  const TextureReadView& shown = current ? current->readView() : causticMap_->readView();
  const TextureReadView& next = incoming ? incoming->readView() : shown;
  scope->setTexture(shown, 4);
  scope->setTexture(next, 5);
  scope->setTexture(fishCausticMap_->readView(), 6);
  scope->setBytes(trace.data(), sizeof trace, 0);
  scope->setTracedScene(scene, 1, 2, 3);
  scope->setBytes(fish.data(), sizeof fish, 4);
  // One thread per pixel of the traced image.
  scope->dispatchThreads({frame.tracedSize[0], frame.tracedSize[1], 1}, kGroup);
  return true;
}

}  // namespace lum
