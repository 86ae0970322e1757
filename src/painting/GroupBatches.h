#pragma once
// Lamp groups traced together: where the graphics bind tables of functions, each group's bake hands its pass of
// rays over instead of tracing it, and groups whose passes agree (the same request and the same parameter block
// but for the lamp group and the steering) are gathered, up to eight at a time, into one batch that the groups'
// kernel traces in one pass. The batch's bytes are read by that kernel, so their layout is fixed.
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "rays/RaysBake.h"

namespace lum {

class FramePasses;
class KernelPipeline;
class RenderDevice;
class RenderTarget;

// One batch: the first group's request (bytes 0 to 127) and block with its lamp group at -1 (128 to 1535), then
// the body the kernel reads from a buffer: each group's block at 1536 + k x 1408, a 16-byte entry a group at
// (800 + k) x 16, a table of 16 floats by lamp group (k + 1 for the group that has it, 0 for none), the group
// count and the largest pass kind, and the tiles traced at byte 13000.
struct GroupBatch {
  static constexpr std::size_t kHeadBytes = 1536;
  static constexpr std::size_t kBytes = 13008;
  static constexpr std::size_t kMostGroups = 8;
  std::array<std::uint8_t, kBytes> bytes{};
  std::vector<RenderTarget*> targets;
  std::vector<RaysBake*> bakes;
};

class GroupBatches : public RaysPassTaker {
 public:
  static constexpr std::size_t kBlockBytes = 1408;

  // Takes a group's pass into the first batch it agrees with, else into a new one; false (the bake traces it
  // itself) for a block of another size or a target already in a batch.
  bool take(const RaysHandedPass& pass) override;
  // One kernel pass a batch, after which the list is empty; a batch that cannot be drawn is said once and its
  // bakes are traced again next frame. Counts the passes and the pictures in them.
  void trace(FramePasses& passes, RenderDevice& device, const std::shared_ptr<KernelPipeline>& kernel,
             const std::string& painting);

  std::size_t count() const { return used_; }
  const GroupBatch& batch(std::size_t i) const { return batches_[i]; }
  std::uint64_t passesTraced = 0;
  std::uint64_t picturesTraced = 0;

 private:
  bool agrees(const GroupBatch& batch, const RaysHandedPass& pass) const;
  void traceOne(GroupBatch& batch, FramePasses& passes, RenderDevice& device,
                const std::shared_ptr<KernelPipeline>& kernel, const std::string& painting);
  // Kept between frames so that a frame's batches ask the heap for nothing once their number is reached.
  std::vector<GroupBatch> batches_;
  std::size_t used_ = 0;
};

}  // namespace lum
