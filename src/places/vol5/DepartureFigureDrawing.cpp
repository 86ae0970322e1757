/*
 * Builds the two working figures, their tools and the pigeon once, and then poses them each frame.
 * `make` meshes every piece and weights the shared body to its bones. It measures the bones' radii
 * and the tools' capsules from those meshes, uploads each non-empty mesh as a `Part` tagged with
 * its set and material, and then makes the pipelines. `pose` reads the rig and the capsules that
 * `make` left, so `make` must run first. Each frame it turns the beat count into both figures'
 * stroke phases and fills the live record the shaders read.
 */
#include "places/vol5/DepartureFigureDrawing.h"

#include <cstring>

#include "places/vol5/DepartureFigureSets.h"
#include "render/PipelineDescription.h"
#include "render/RenderDevice.h"

namespace lum {
namespace {

constexpr std::uint8_t kCompareLess = 1, kCompareAlways = 7;
// The pigeon's materials: its body, and its wings.
constexpr std::int32_t kBirdBody = 25, kBirdWing = 26;


}  // namespace

bool DepartureFigureDrawing::make(RenderDevice& device, bool processor) {
  device_ = &device;
  processor_ = processor;
  rig_ = DepartureFigures::makeRig();
  FigurePartSet body, mopHandle, mopHead, machineHandle, machineBase;
  // On the processor every triangle costs: the same shapes on grids twice as coarse, a quarter of the triangles.
  const float coarser = processor ? kProcessorCoarser : 1.0f;
  // Both tools' meshes are built at full detail; only the body and the pigeon take `coarser`.
  DepartureFigures::buildFigureAndMop(body, mopHandle, mopHead, coarser);
  DepartureFigures::buildFloorMachine(machineHandle, machineBase);
  const std::array<const FigurePartSet*, 4> tools{&mopHandle, &mopHead, &machineHandle, &machineBase};
  std::array<std::vector<SkinWeights>, FigurePartSet::kSlots> skins;
  for (int material = 0; material < FigurePartSet::kSlots; ++material) {
    // `boneRadiiOf` reads `skins[i]` beside `body.meshes[i]`, so every slot's weights must exist
    // before the radii are measured.
    DepartureFigures::skinWeights(rig_, body.meshes[std::size_t(material)], material, skins[std::size_t(material)]);
  }
  boneRadii_ = boneRadiiOf(rig_, body.meshes, skins);
  // `rig_` keeps the rig's own radii for posing. Only the copy that feeds the live record's
  // capsules takes the measured ones.
  capsuleRig_ = rig_;
  for (std::size_t bone = 0; bone < boneRadii_.size(); ++bone) capsuleRig_.bones[bone].radius = boneRadii_[bone];
  // The index of `toolCapsules_` follows `tools`: 0 mop handle, 1 mop head, 2 machine handle, 3
  // machine base, the same numbers the tools' parts get as `set`.
  for (std::size_t set = 0; set < tools.size(); ++set) toolCapsules_[set] = toolCapsulesOf(*tools[set]);

  for (int material = 0; material < FigurePartSet::kSlots; ++material) {
    const auto slot = std::size_t(material);
    // The body goes up as set -1 with its skin. Every tool goes up with its array index as set and
    // no skin, one part per material slot. Empty slots add nothing.
    if (!upload(device, body.meshes[slot], -1, material, &skins[slot])) return false;
    for (int set = 0; set < 4; ++set) {
      if (!upload(device, tools[std::size_t(set)]->meshes[slot], set, material, nullptr)) return false;
    }
  }
  TriangleMesh bird;
  DepartureFigures::buildPigeonBody(bird, coarser);
  if (!upload(device, bird, 4, kBirdBody, nullptr)) return false;
  for (int piece = 0; piece < 4; ++piece) {
    TriangleMesh wing;
    // Pieces 0 and 1 get 1 as the last argument and pieces 2 and 3 get -1, becoming sets 5 to 8.
    DepartureFigures::buildWing(wing, piece % 2, piece < 2 ? 1 : -1);
    if (!upload(device, wing, 5 + piece, kBirdWing, nullptr)) return false;
  }
  // Fails when no mesh at all was uploaded, even if every pipeline was made.
  return makePipelines(device) && !parts_.empty();
}

bool DepartureFigureDrawing::makePipelines(RenderDevice& device) {
  PipelineDescription seen;
  seen.vertex = "departureFigureVertex";
  seen.fragment = "departureFigureFragment";
  seen.colors = {PixelFormat::RGBA16Float};
  seen.depth = 1;
  seen.depthFormat = PixelFormat::Depth32Float;
  // Sample counts must match the targets that `keepPictures` makes: four on the graphics, one on
  // the processor.
  seen.samples = processor_ ? 1 : 4;
  figurePipeline_ = device.createDescribedPipeline(seen);
  // The depth pass copies the figure pipeline's formats and samples, so the hall's depth can be
  // drawn inside the same pass as the figures.
  PipelineDescription hall = seen;
  hall.vertex = "fullscreenVertex";
  hall.fragment = "departureFigureDepthFragment";
  figureDepthPipeline_ = device.createDescribedPipeline(hall);
  PipelineDescription mirrored = seen;
  mirrored.fragment = "departureFigureMirrorFragment";
  // The mirrored pass draws into the still hall's depth map, which carries a stencil, at one
  // sample.
  mirrored.depthFormat = PixelFormat::Depth32FloatStencil8;
  mirrored.stencil = 1;
  mirrored.samples = 1;
  figureMirrorPipeline_ = device.createDescribedPipeline(mirrored);
  hallDepthState_ = device.createCompareState(kCompareAlways, true);
  figureState_ = device.createCompareState(kCompareLess, true);
  return figurePipeline_ && figureDepthPipeline_ && figureMirrorPipeline_ && hallDepthState_ && figureState_;
}

bool DepartureFigureDrawing::upload(RenderDevice& device, const TriangleMesh& mesh, std::int32_t set,
                                    std::int32_t material, const std::vector<SkinWeights>* skin) {
  // An empty mesh counts as success and leaves `parts_` unchanged.
  if (mesh.indices.empty()) return true;
  Part part;
  part.vertices = device.createBuffer(mesh.vertices.data(), mesh.vertices.size() * sizeof(RayVertex));
  part.indices = device.createBuffer(mesh.indices.data(), mesh.indices.size() * sizeof(std::uint32_t));
  if (skin != nullptr) {
    // The weights must pair with the vertices one for one, or the whole `make` fails.
    if (skin->size() != mesh.vertices.size()) return false;
    // Twenty bytes a vertex for the shader: the four weights, then the four bone numbers a byte each.
    std::vector<std::uint32_t> words;
    words.reserve(skin->size() * 5);
    for (const SkinWeights& each : *skin) {
      for (float weight : each.weights) {
        std::uint32_t bits = 0;
        std::memcpy(&bits, &weight, 4);
        words.push_back(bits);
      }
      // Bones {3, 2, 0, 0} pack to 0x00000203, with the first bone in the low byte.
      words.push_back(std::uint32_t(each.bones[0]) | std::uint32_t(each.bones[1]) << 8 |
                      std::uint32_t(each.bones[2]) << 16 | std::uint32_t(each.bones[3]) << 24);
    }
    part.skin = device.createBuffer(words.data(), words.size() * 4);
    if (part.skin == nullptr) return false;
  }
  part.indexCount = std::uint32_t(mesh.indices.size());
  part.set = set;
  part.material = material;
  // Any buffer that could not be made fails the whole `make`.
  if (part.vertices == nullptr || part.indices == nullptr) return false;
  parts_.push_back(std::move(part));
  return true;
}

void DepartureFigureDrawing::pose(double beats, const BirdRecord& bird) {
  // For example, beats 6 gives figure one fmod(6, 4) = 2 of its 4-beat stroke, phase π, and figure
  // two 6 of 8, phase 1.5π.
  const std::array<DepartureFigurePose, 2> poses{figureOnePose(rig_, strokePhase(beats, 4)),
                                                 figureTwoPose(rig_, strokePhase(beats, 8))};
  fillLiveRecord(capsuleRig_, poses, kPlacements, toolCapsules_, bird, 0.5f, live_);
}

}  // namespace lum
