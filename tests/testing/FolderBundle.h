#pragma once
// The program's bundle as a test sets it up: its resources and caches in given folders, nothing kept, and no
// picture decoded.
#include <string>
#include <utility>

#include "testing/TempFolder.h"
#include "win/AppBundle.h"
#include "win/DecodedImage.h"

namespace lum::testing {

class FolderBundle : public AppBundle {
 public:
  FolderBundle(std::string resources, std::string caches)
      : resources_(std::move(resources)), caches_(std::move(caches)) {}
  std::string resourcesFolder() const override { return resources_; }
  std::string cachesFolder() const override { return caches_; }
  std::string keptFolder() const override { return {}; }
  DecodedImage decodePicture(const std::string&) override { return {}; }

 private:
  std::string resources_;
  std::string caches_;
};

// The resources the build made, beside the test's own caches.
class ResourcesBundle final : public FolderBundle {
 public:
  explicit ResourcesBundle(std::string caches) : FolderBundle(buildFolder() + "/Resources", std::move(caches)) {}
};

}  // namespace lum::testing
