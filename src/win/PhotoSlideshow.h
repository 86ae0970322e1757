#pragma once
// What a place shows of the user's chosen pictures. An empty slideshow stands in when none are chosen.
// Places hold it by pointer from their effect context; the pictures subsystem gives it its operations.

namespace lum {

class PhotoSlideshow {
 public:
  virtual ~PhotoSlideshow() = default;
};

}  // namespace lum
