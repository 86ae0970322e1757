#pragma once
// The frame's second face, handed to work recorded at submission: the device context, the frame's uniform
// memory, objects kept until the frame completes, completion handlers, and above all the declared uses of
// pictures and tracked buffers, from which it places the barriers synchronization2 needs.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "render/vulkan/DeviceState.h"

namespace lum::vulkan::detail {

struct PictureRecord;
class TrackedBuffer;

// The eight synchronization2 access bits that count as writes; every other bit is a read.
inline constexpr std::uint64_t kWriteAccess = 0x400415540ull;

// Every uniform block a frame borrows holds this many bytes.
inline constexpr std::uint64_t kFrameUniformBlockBytes = 262144;

// One declared use of a picture; the caller keeps the picture alive for the frame.
struct PictureUse {
  PictureRecord* picture = nullptr;
  std::uint32_t layout = 0;
  std::uint64_t stages = 0;
  std::uint64_t access = 0;
  // The earlier contents need not be kept: the whole picture is about to be overwritten.
  bool discard = false;
};

// One declared use of a buffer the graphics write.
struct TrackedBufferUse {
  TrackedBuffer* buffer = nullptr;
  std::uint64_t stages = 0;
  std::uint64_t access = 0;
};

class FrameRecorder {
 public:
  virtual ~FrameRecorder() = default;
  virtual DeviceState& context() = 0;
  // Copies the bytes into the frame's uniform memory; on true, `buffer` and `offset` say where they are.
  virtual bool stage(const void* bytes, std::uint64_t length, VkBuffer& buffer, std::uint64_t& offset) = 0;
  // Judges every use against its resource's state, records the barriers in one vkCmdPipelineBarrier2 and one
  // note each, and leaves each state as though the uses were done.
  virtual void barrier(VkCommandBuffer commands, const std::vector<PictureUse>& pictures,
                       const std::vector<TrackedBufferUse>& buffers, std::string_view label) = 0;
  // Kept until the frame completes; an empty pointer is dropped.
  virtual void keepShared(std::shared_ptr<void> object) = 0;
  // Runs in the frame's completion, whether its work succeeded or not; an empty function is dropped.
  virtual void whenDoneRecorder(std::function<void()> handler) = 0;
};

}  // namespace lum::vulkan::detail
