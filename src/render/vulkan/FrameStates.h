#pragma once
// The states pictures and tracked buffers had before a frame first declared a use of them. A frame whose
// submission fails puts them back, so that no picture is believed to be in a layout its frame never reached
// and no later barrier waits on work that never ran.
#include <cstdint>
#include <vector>

#include "render/vulkan/AccessRecord.h"

namespace lum::vulkan::detail {

struct DeviceState;
struct PictureRecord;
class TrackedBuffer;

class FrameStates {
 public:
  // Only the first call for a resource is kept.
  void remember(PictureRecord* picture);
  void remember(TrackedBuffer* buffer);
  // Puts every remembered state back; a tracked buffer only while the device still tracks it, since it may have
  // been destroyed on another thread since its use was declared.
  void restore(DeviceState& context);
  void forget();

 private:
  struct SavedPicture {
    PictureRecord* picture;
    std::uint32_t layout;
    AccessRecord access;
  };
  struct SavedBuffer {
    TrackedBuffer* buffer;
    AccessRecord access;
  };

  std::vector<SavedPicture> pictures_;
  std::vector<SavedBuffer> buffers_;
};

}  // namespace lum::vulkan::detail
