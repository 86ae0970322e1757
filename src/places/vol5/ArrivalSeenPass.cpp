/*
 * Uploads the shape lists, row table and shape tree as GPU buffers, chooses between the two seen
 * pipelines, describes the seen pass and records its draws. The pipeline's carried flag decides
 * both what arrivalDrawSeen binds and which draw call it makes. The starts it receives must hold
 * the group boundaries of the sorted placed shapes, so that each group's instance numbers line up
 * with the frame's records.
 */
#include "places/vol5/ArrivalSeenPass.h"

#include "render/FramePasses.h"
#include "render/PassScope.h"
#include "render/PipelineDescription.h"
#include "render/PixelFormat.h"
#include "render/RenderDevice.h"

namespace lum {

namespace {

// Goes through makeBuffer, so an empty list still yields a 16-byte buffer instead of a zero-length
// one.
template <typename T>
std::shared_ptr<Buffer> bufferOf(RenderDevice& device, const std::vector<T>& list) {
  return ArrivalShapes::makeBuffer(device, list.data(), list.size() * sizeof(T));
}

PipelineDescription seenDescription(const char* vertex, const char* fragment) {
  PipelineDescription description;
  description.vertex = vertex;
  description.fragment = fragment;
  // Two integer outputs, in the order of the pass's colour attachments: a 32-bit one, then a
  // 16-bit one.
  description.colors = {PixelFormat::R32Uint, PixelFormat::R16Uint};
  description.depth = 1;
  description.depthFormat = PixelFormat::Depth32Float;
  description.samples = 1;
  return description;
}

}  // namespace

ArrivalShapeBuffers ArrivalShapeBuffers::upload(RenderDevice& device, const ArrivalShapeLists& lists,
                                                const ArrivalShapeGatherer::Rows& rows, const ArrivalTree& tree) {
  ArrivalShapeBuffers buffers;
  buffers.vertices = bufferOf(device, lists.vertices);
  buffers.indices = bufferOf(device, lists.indices);
  buffers.flags = bufferOf(device, lists.flags);
  // The row table is a fixed array of twelve 16-byte rows, so its 192 bytes go straight to the
  // device without padding.
  buffers.rows = device.createBuffer(rows.data(), sizeof rows);
  buffers.nodes = bufferOf(device, tree.nodes);
  buffers.faces = bufferOf(device, tree.faces);
  return buffers;
}

ArrivalSeenPipeline ArrivalSeenPipeline::make(RenderDevice& device, bool carriedAsked) {
  ArrivalSeenPipeline seen;
  // Without the ask, the indexed pair is tried first. An empty pipeline pointer afterwards,
  // whether from the ask or from a failed creation, switches to the carried pair.
  if (!carriedAsked)
    seen.pipeline = device.createDescribedPipeline(seenDescription("arrivalSeenVertex", "arrivalSeenFragment"));
  seen.carried = !seen.pipeline;
  if (seen.carried)
    seen.pipeline =
        device.createDescribedPipeline(seenDescription("arrivalSeenVertexCarried", "arrivalSeenFragmentCarried"));
  return seen;
}

PassDescription arrivalSeenPassDescription(const ArrivalSeenTargets& targets) {
  PassDescription description;
  description.label = "1906: the crowd as the eye sees it";
  ColorAttachment seen;
  seen.target = targets.seen;
  seen.load = LoadAction::Clear;
  ColorAttachment side;
  side.target = targets.side;
  // The side picture's earlier contents are not loaded.
  side.load = LoadAction::DontCare;
  description.colorAttachments = {seen, side};
  description.depth.target = targets.depth;
  description.depth.load = LoadAction::Clear;
  // The depth is cleared to 1, and its contents are dropped when the pass ends.
  description.depth.store = StoreAction::DontCare;
  description.depth.clearDepth = 1.0;
  return description;
}

void arrivalDrawSeen(PassScope& scope, const ArrivalSeenPipeline& seen, const std::shared_ptr<DepthState>& depthState,
                     const ArrivalShapeBuffers& shapes, const ArrivalShapeGatherer::Rows& rows,
                     const std::shared_ptr<Buffer>& frame, const void* block, std::size_t blockBytes,
                     const std::array<std::uint32_t, 13>& starts) {
  scope.setPipeline(seen.pipeline);
  scope.setDepthState(depthState);
  scope.setCullMode(EncodeScope::CullMode::None);
  scope.setVertexBuffer(shapes.vertices, 0);
  scope.setVertexBufferAt(frame, 0, 1);
  scope.setVertexBytes(block, blockBytes, 2);
  // Only the carried pair reads the index list itself, from slot 3, since its draws pass no index
  // buffer.
  if (seen.carried) scope.setVertexBuffer(shapes.indices, 3);
  for (std::size_t k = 0; k < rows.size(); ++k) {
    // starts has one entry more than rows, so group k runs from starts[k] up to starts[k+1]. With
    // starts[3] = 40 and starts[4] = 55, shape 3 is drawn 15 times with base instance 40.
    const std::uint32_t instances = starts[k + 1] - starts[k];
    const ArrivalShapeRow& row = rows[k];
    if (instances == 0 || row.triangles == 0) continue;
    if (seen.carried) {
      // The carried vertex function gets the row's first index and first vertex at slot 4, and
      // looks up each corner itself from its vertex number.
      const std::uint32_t drawn[2] = {row.firstIndex, row.firstVertex};
      scope.setVertexBytes(drawn, sizeof drawn, 4);
      scope.drawTrianglesInstanced(3 * row.triangles, 0, instances, starts[k]);
    } else {
      // firstVertex serves as the base vertex because each shape's indices stay counted from its
      // own first vertex.
      scope.drawIndexedTrianglesInstancedFrom(shapes.indices, 3 * row.triangles, row.firstIndex,
                                              std::int32_t(row.firstVertex), instances, starts[k]);
    }
  }
}

}  // namespace lum
