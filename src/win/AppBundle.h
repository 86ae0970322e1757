#pragma once
// The program's resource bundle handed to every place: its resources folder, its caches folder and picture
// decoding by path. Places hold it by pointer from their effect context; the pictures subsystem gives it its
// operations.

namespace lum {

class AppBundle {
 public:
  virtual ~AppBundle() = default;
};

}  // namespace lum
