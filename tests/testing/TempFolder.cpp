#include "testing/TempFolder.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "os/Places.h"

namespace lum::testing {

TempFolder::TempFolder() {
  std::string pattern = (std::filesystem::temp_directory_path() / "lum-test-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("no temporary folder");
  path_ = pattern;
}

TempFolder::~TempFolder() {
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

void writeFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// CTest names the build folder; a test program run by hand takes the one its tree reads the test data from
// (LUM_TEST_DATA_DIR), or finds it above its own folder, build/tests/.
std::string buildFolder() {
  const char* folder = std::getenv("LUM_BUILD_DIR");
  if (folder != nullptr && folder[0] != '\0') return folder;
#ifdef LUM_TEST_DATA_DIR
  return LUM_TEST_DATA_DIR;
#else
  const std::string own = os::executableFolder();
  return own.empty() ? std::string(".") : own + "..";
#endif
}

}  // namespace lum::testing

namespace lum::testing {
bool exists(const std::string& path) { return std::filesystem::exists(path); }
}  // namespace lum::testing
