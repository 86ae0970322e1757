#pragma once
// The program's own files as a place reaches them: the resources folder (what ships with the program), the
// caches folder (what the program may rebuild at any time), the kept folder (state a place keeps between runs)
// and picture decoding by path. Places hold it by pointer from their effect context and may call it from any
// thread. An empty folder text means there is no such folder.
#include <string>

#include "win/DecodedImage.h"

namespace lum {

class AppBundle {
 public:
  virtual ~AppBundle() = default;
  virtual std::string resourcesFolder() const = 0;
  virtual std::string cachesFolder() const = 0;
  virtual std::string keptFolder() const = 0;
  // Empty when the picture cannot be decoded; the bundle logs why, once a path.
  virtual DecodedImage decodePicture(const std::string& path) = 0;
};

}  // namespace lum
