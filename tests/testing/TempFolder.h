#pragma once
// A fresh folder under the system's temporary folder for one test, removed with everything in it afterwards.
#include <string>

namespace lum::testing {

class TempFolder {
 public:
  TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  ~TempFolder();

  const std::string& path() const { return path_; }
  std::string file(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

// Writes bytes to a file (test set-up only); reads a whole file back, empty when missing.
void writeFile(const std::string& path, const std::string& bytes);
std::string readFile(const std::string& path);
bool exists(const std::string& path);

// The build folder (where the program, Shaders and tools are): $LUM_BUILD_DIR, else the folder above the test
// program's own.
std::string buildFolder();

}  // namespace lum::testing
