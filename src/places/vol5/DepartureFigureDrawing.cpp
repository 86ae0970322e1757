#include "places/vol5/DepartureFigureDrawing.h"

#include <cstring>

#include "places/vol5/DepartureFigureSets.h"
#include "render/EncodeScope.h"
#include "render/RenderDevice.h"

namespace lum {
namespace {

// What the figure shaders read: the view, the part drawn, then both figures' bones and the four tool frames.
struct FigureBlock {
  std::array<float, 12> view{};
  std::array<std::int32_t, 4> part{};  // set, material, figure, 0
  std::array<std::array<BoneTransform, FigureRig::kBones>, 2> bodies{};
  std::array<BoneTransform, 4> tools{};
};
static_assert(sizeof(FigureBlock) == 1792);

}  // namespace

bool DepartureFigureDrawing::make(RenderDevice& device) {
  rig_ = DepartureFigures::makeRig();
  FigurePartSet body, mopHandle, mopHead, machineHandle, machineBase;
  DepartureFigures::buildFigureAndMop(body, mopHandle, mopHead);
  DepartureFigures::buildFloorMachine(machineHandle, machineBase);
  const std::array<const FigurePartSet*, 4> tools{&mopHandle, &mopHead, &machineHandle, &machineBase};
  std::vector<SkinWeights> skin;
  for (int material = 0; material < FigurePartSet::kSlots; ++material) {
    const TriangleMesh& mesh = body.meshes[std::size_t(material)];
    skin.clear();
    DepartureFigures::skinWeights(rig_, mesh, material, skin);
    if (!upload(device, mesh, -1, material, &skin)) return false;
    for (int set = 0; set < 4; ++set) {
      if (!upload(device, tools[std::size_t(set)]->meshes[std::size_t(material)], set, material, nullptr)) return false;
    }
  }
  pipeline_ = device.createPipeline("departureFigureVertex", "departureFigureFragment", PixelFormat::RGBA16Float,
                                    true, false, false, false, 1);
  return pipeline_ != nullptr && !parts_.empty();
}

bool DepartureFigureDrawing::upload(RenderDevice& device, const TriangleMesh& mesh, std::int32_t set,
                                    std::int32_t material, const std::vector<SkinWeights>* skin) {
  if (mesh.indices.empty()) return true;
  Part part;
  part.vertices = device.createBuffer(mesh.vertices.data(), mesh.vertices.size() * sizeof(RayVertex));
  part.indices = device.createBuffer(mesh.indices.data(), mesh.indices.size() * sizeof(std::uint32_t));
  if (skin != nullptr) {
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
      words.push_back(std::uint32_t(each.bones[0]) | std::uint32_t(each.bones[1]) << 8 |
                      std::uint32_t(each.bones[2]) << 16 | std::uint32_t(each.bones[3]) << 24);
    }
    part.skin = device.createBuffer(words.data(), words.size() * 4);
    if (part.skin == nullptr) return false;
  }
  part.indexCount = std::uint32_t(mesh.indices.size());
  part.set = set;
  part.material = material;
  if (part.vertices == nullptr || part.indices == nullptr) return false;
  parts_.push_back(std::move(part));
  return true;
}

void DepartureFigureDrawing::pose(double beats, const BirdRecord& bird) {
  const std::array<DepartureFigurePose, 2> poses{figureOnePose(rig_, strokePhase(beats, 4)),
                                                 figureTwoPose(rig_, strokePhase(beats, 8))};
  static const std::array<std::vector<FigureCapsule>, 4> kNoToolCapsules{};
  fillLiveRecord(rig_, poses, kPlacements, kNoToolCapsules, bird, 0.5f, live_);
}

void DepartureFigureDrawing::draw(EncodeScope& scope, const std::shared_ptr<DepthState>& depth,
                                  const View& view) const {
  if (pipeline_ == nullptr || parts_.empty()) return;
  FigureBlock block;
  std::memcpy(block.view.data(), view.eye.data(), sizeof view.eye);
  block.view[3] = view.eye[7];
  block.view[7] = view.aspect;
  block.view[8] = view.width;
  block.view[9] = view.height;
  block.view[10] = view.facingBound ? 1.0f : 0.0f;
  block.bodies = live_.bodies;
  block.tools = live_.tools;
  scope.setPipeline(pipeline_);
  scope.setDepthState(depth);
  scope.setCullMode(EncodeScope::CullMode::None);
  for (std::int32_t figure = 0; figure < 2; ++figure) {
    for (const Part& part : parts_) {
      if (part.set >= 0 && part.set / 2 != figure) continue;
      block.part = {part.set, part.material, figure, 0};
      scope.setUniforms(&block, sizeof block);
      scope.setVertexBuffer(part.vertices, 1);
      scope.setVertexBuffer(part.skin != nullptr ? part.skin : part.vertices, 4);
      scope.drawIndexedTriangles(part.indices, part.indexCount);
    }
  }
}

bool DepartureFigureDrawing::drawFigures(FramePasses&, unsigned, unsigned, const DepartureFrameRecord&,
                                         const DepartureMapsView&) {
  return false;
}

}  // namespace lum
