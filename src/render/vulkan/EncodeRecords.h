#pragma once
// What the render pass runner and the frame's own draw scope share: the runner's record of the pass being
// drawn, one bound buffer range, the scope's limits, and the frame services a pass is recorded with.
#include <cstdint>
#include <string>
#include <vector>

#include "render/vulkan/DeviceState.h"

namespace lum::vulkan::detail {

class FrameNotes;
class FrameRecorder;
struct FrameScratch;
class FrameSupport;
class TrackedBuffer;
struct PictureRecord;

// Binding tables and byte blocks of one pass.
inline constexpr std::uint32_t kBufferIndices = 32;
inline constexpr std::uint32_t kTextureIndices = 64;
inline constexpr std::uint64_t kLargestByteBlock = 4096;
inline constexpr std::uint64_t kFactorBytesPerPatch = 12;
inline constexpr std::uint64_t kIndirectRecordBytes = 16;
inline constexpr std::uint64_t kIndexBytes = 4;
// Colour targets a pass can read in place: the four input attachment bindings.
inline constexpr std::uint32_t kTargetsInPlace = 4;

// What the frame lends one render pass while it is recorded. The frame owns the lists: it gives the pools back
// to `support` and keeps the notes until it is destroyed.
struct PassFrame {
  FrameRecorder& recorder;
  FrameSupport& support;
  std::vector<VkDescriptorPool>& descriptorPools;
  FrameNotes& notes;
  FrameScratch& scratch;
};

// The runner's record of the pass it draws; it lives for one run of the runner. The picture lists that are
// sets keep the order in which pictures joined them.
struct PreparedPass {
  std::string label;
  std::vector<PictureRecord*> colourPictures;
  std::vector<std::uint8_t> colourFormats;
  // One picture named as both is in both fields.
  PictureRecord* depthPicture = nullptr;
  PictureRecord* stencilPicture = nullptr;
  std::vector<PictureRecord*> readPictures;
  // Every picture drawn or resolved into.
  std::vector<PictureRecord*> targetPictures;
  std::vector<VkBuffer> writtenBuffers;
  // The same buffers as the barriers know them.
  std::vector<TrackedBuffer*> writtenTracked;
  // Bit i: colour target i is read in place.
  std::uint32_t inPlaceMask = 0;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::uint32_t samples = 1;
  std::uint32_t layers = 1;
  // One entry a colour target: what it resolves into, or null.
  std::vector<PictureRecord*> resolvePictures;

  // Empty again for the next pass, its lists keeping their memory.
  void clear();
  bool reads(const PictureRecord* picture) const;
  bool drawsInto(const PictureRecord* picture) const;
  bool writes(VkBuffer buffer) const;
};

// One bound buffer range. Byte blocks, factors and buffers bound from an offset hold no structure and no scene.
struct BufferSlot {
  VkBuffer buffer = VK_NULL_HANDLE;
  std::uint64_t offset = 0;
  std::uint64_t range = 0;
  VkAccelerationStructureKHR structure = VK_NULL_HANDLE;
  // The buffer stands for a ray-traced scene.
  bool scene = false;
};

}  // namespace lum::vulkan::detail
