#pragma once
// Everything the meadow draws on the GPU: a kernel pass whose two kernels write each frame's meshes (the
// meadow's from the visible tiles, then the butterflies') into fixed slots of buffers made once, and a render
// pass that draws the backdrop and then every slot with one indirect draw a slot into the traced frame.
// Bindings of the kernels: 0 the block, 1 the tiles or the butterflies, 2 the mesh asks or the first butterfly
// slot, 3 and 7 the two halves of buffer A, 4 B, 5 C, 6 the draw records; of the meadow's vertex stage: 0 and 3
// the halves of A, 1 B, 2 C.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "places/vol2/CheckmeadButterflies.h"
#include "places/vol2/CheckmeadMeadow.h"
#include "render/FramePasses.h"

namespace lum {

class Buffer;
class DepthState;
class DynamicBuffer;
class KernelPipeline;
class Pipeline;
class RenderDevice;
struct RayFrameDoor;

// This frame's mesh asks: pairs {tile index, piece}, the i-th written to slot i.
struct CheckmeadMeshAsks {
  std::uint32_t written = 0;  // pairs written, at most the meadow's places
  std::uint32_t asked = 0;    // the whole demand
};

class CheckmeadDoorPasses {
 public:
  static constexpr const char* kTag = "CheckmeadDoorPasses 1.0";
  static constexpr std::uint32_t kSlots = 8192;
  static constexpr std::uint32_t kMeadowPlaces = kSlots - 16;
  static constexpr std::uint64_t kSlotBytesA = 20480, kSlotBytesB = 8192, kSlotBytesC = 3072;
  static constexpr std::uint64_t kDrawBytes = 16;
  // Buffer A is made as two halves, slots 0 to 4,095 and 4,096 to 8,191: a storage buffer may not be read past
  // 128 MiB on every device (lavapipe's limit), and the whole of A is 160 MiB.
  static constexpr std::uint32_t kSlotsAHalf = kSlots / 2;

  // The meshes a tile of near distance n and far distance f asks for: 1, 12, 30, 41 or 42; the levels follow
  // the block's detail falloff.
  static std::uint32_t meshesAsked(float nearDistance, float farDistance, float falloff = kCheckmeadDetailFalloff);
  // The triangles a tile seen from `distance` carries, for the statistics.
  static double triangleEstimate(float distance, float falloff = kCheckmeadDetailFalloff);
  // Fills `list` (resized to 16,384 u32) with the asks of the tiles, nearest first, as many as fit.
  static CheckmeadMeshAsks askMeshes(const CheckmeadTile* tiles, std::uint32_t tileCount,
                                     std::vector<std::uint32_t>& list, float falloff = kCheckmeadDetailFalloff);

  static std::unique_ptr<CheckmeadDoorPasses> create(RenderDevice& device, std::string& reason);

  // Writes this frame's mesh asks into the per-frame mesh list (given back by the frame's watchers); the asks
  // written, 0 when there are none or the list could not be updated.
  std::uint32_t prepareAsks(const CheckmeadTile* tiles, std::uint32_t tileCount, float falloff);
  const std::shared_ptr<DynamicBuffer>& meshListBuffer() const { return meshListBuffer_; }
  // Draws the asks prepared since the last encode (none without a tile buffer) and the butterflies.
  bool encode(FramePasses& passes, RayFrameDoor& frame, const CheckmeadUniforms& block,
              const std::shared_ptr<DynamicBuffer>& tileBuffer, const CheckmeadButterflyRecord* butterflies,
              std::uint32_t butterflyCount);
  std::uint32_t meshesDrawn() const { return meshesDrawn_; }
  std::uint32_t mostAsked() const { return mostAsked_; }

 private:
  bool frameFits(const RayFrameDoor& frame);
  bool writeMeshes(FramePasses& passes, const CheckmeadUniforms& block,
                   const std::shared_ptr<DynamicBuffer>& tileBuffer, const CheckmeadButterflyRecord* butterflies,
                   std::uint32_t butterflyCount, std::uint32_t& written);
  bool drawMeadow(FramePasses& passes, RayFrameDoor& frame, const CheckmeadUniforms& block, std::uint32_t written);

  std::shared_ptr<Pipeline> backdropPipeline_;
  std::shared_ptr<Pipeline> meadowPipeline_;
  std::shared_ptr<DepthState> backdropDepth_;
  std::shared_ptr<DepthState> meadowDepth_;
  std::shared_ptr<KernelPipeline> meadowKernel_;
  std::shared_ptr<KernelPipeline> butterflyKernel_;
  std::shared_ptr<Buffer> meshA_;
  std::shared_ptr<Buffer> meshAHigh_;
  std::shared_ptr<Buffer> meshB_;
  std::shared_ptr<Buffer> meshC_;
  std::shared_ptr<Buffer> draws_;
  std::shared_ptr<DynamicBuffer> meshListBuffer_;
  std::uint32_t asksReady_ = 0;
  // Kept whole so that a frame builds no description: the frame's targets are set into the meadow pass's.
  KernelPassDescription meshPass_;
  PassDescription meadowPass_;
  std::vector<std::uint32_t> meshList_;
  std::uint32_t mostAsked_ = 0;
  bool overBudgetWarned_ = false;
  bool wrongFrameWarned_ = false;
  std::uint32_t meshesDrawn_ = 0;
};

}  // namespace lum
