#pragma once
// The access state of a picture or of a buffer the graphics write, which the frame recorder's barriers read and
// update: the stages and writes of the last write or layout change, and the reads since. Synchronization2 flags.
#include <cstdint>

namespace lum::vulkan::detail {

struct AccessRecord {
  std::uint64_t lastStages = 0;
  // The write access flags of that use; 0 once it has been made visible.
  std::uint64_t lastWrites = 0;
  std::uint64_t readStages = 0;
  std::uint64_t reads = 0;
};

// A pipeline-stage mask and an access mask of synchronization2, used together.
struct BufferUse {
  std::uint64_t stages = 0;
  std::uint64_t access = 0;
};

}  // namespace lum::vulkan::detail
