#pragma once
// One frame of recorded GPU steps, submitted once and waited for. The frame code gives it its steps, its
// submission and its completion handlers; the render device only hands frames out.
namespace lum::vulkan {

class Frame {
 public:
  virtual ~Frame() = default;
};

}  // namespace lum::vulkan
