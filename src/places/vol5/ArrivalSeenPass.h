#pragma once
// The 1906 arrival's shapes on the GPU and the first of its passes: the crowd as the eye sees it, written as the
// placed shape's number plus one and the triangle's number into two integer pictures. The triangle's number
// comes from the graphics where it can name it, or is carried from the vertex function (the carried pair),
// which draws without an index list and so must see the very same surfaces.
#include <array>
#include <cstdint>
#include <memory>

#include "places/vol5/ArrivalShapeGatherer.h"

namespace lum {

class Buffer;
class DepthState;
class PassScope;
class Pipeline;
class RenderDevice;
class RenderTarget;
struct PassDescription;

struct ArrivalShapeBuffers {
  std::shared_ptr<Buffer> vertices, indices, flags, rows, nodes, faces;

  bool made() const { return vertices && indices && flags && rows && nodes && faces; }
  static ArrivalShapeBuffers upload(RenderDevice& device, const ArrivalShapeLists& lists,
                                    const ArrivalShapeGatherer::Rows& rows, const ArrivalTree& tree);
};

struct ArrivalSeenPipeline {
  std::shared_ptr<Pipeline> pipeline;
  bool carried = false;

  // The pair that reads the triangle's number from the graphics unless `carriedAsked`; the carried pair when
  // that was asked or the first cannot be made.
  static ArrivalSeenPipeline make(RenderDevice& device, bool carriedAsked);
};

struct ArrivalSeenTargets {
  RenderTarget* seen = nullptr;
  RenderTarget* side = nullptr;
  RenderTarget* depth = nullptr;
};

// The pass: the seen picture cleared to 0, the side picture not cleared, the depth cleared to 1 and not kept.
PassDescription arrivalSeenPassDescription(const ArrivalSeenTargets& targets);

// Draws every non-empty group of placed shapes, one instance a placed shape of the frame's records.
void arrivalDrawSeen(PassScope& scope, const ArrivalSeenPipeline& seen, const std::shared_ptr<DepthState>& depthState,
                     const ArrivalShapeBuffers& shapes, const ArrivalShapeGatherer::Rows& rows,
                     const std::shared_ptr<Buffer>& frame, const void* block, std::size_t blockBytes,
                     const std::array<std::uint32_t, 13>& starts);

}  // namespace lum
