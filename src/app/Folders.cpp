/*
 * Composes the program's folder and kept-file paths from a base folder. It also reads the pipeline
 * cache whole, and writes every kept file by replacing it whole, logging the step at which a write
 * failed.
 */
#include "app/Folders.h"

#include "os/Files.h"
#include "os/Log.h"
#include "os/Places.h"

namespace lum::win {
namespace {
// 1 GiB, the most the pipeline cache is read up to.
constexpr std::size_t largestPipelineCache = 1073741824;

std::string inProductFolder(std::string_view base, std::string_view name) {
  // An empty base gives an empty path, which keepFile and readKeptList then treat as no file.
  if (base.empty()) return {};
  return productFolder(base) + "/" + std::string(name);
}
}  // namespace

std::string localDataFolder() { return os::localDataFolder(); }

std::string programFolder() { return os::executableFolder(); }

std::string packageFolder() { return programFolder(); }

std::string folderWithSlash(std::string_view folder) {
  // A folder already ending in either separator is kept as it is, and an empty folder stays empty
  // instead of becoming "/".
  if (folder.empty() || folder.back() == '/' || folder.back() == '\\') return std::string(folder);
  return std::string(folder) + "/";
}

std::string parentFolder(std::string_view path) {
  const auto cut = path.find_last_of("/\\");
  // Cuts at the last separator: "a/b/c.txt" gives "a/b", while a bare name and "/x" both give an
  // empty string.
  return cut == std::string_view::npos ? std::string() : std::string(path.substr(0, cut));
}

std::string productFolder(std::string_view base) {
  return base.empty() ? std::string() : folderWithSlash(base) + "Sonorelume";
}

std::string settingsPath(std::string_view base) { return inProductFolder(base, "settings.txt"); }
std::string pipelineCachePath(std::string_view base) { return inProductFolder(base, "pipelines.bin"); }
std::string picturesListPath(std::string_view base) { return inProductFolder(base, "pictures.txt"); }
std::string videosListPath(std::string_view base) { return inProductFolder(base, "videos.txt"); }
std::string pipelinesListPath(std::string_view base) { return inProductFolder(base, "pipelines.txt"); }
std::string openingNotePath(std::string_view base) { return inProductFolder(base, "opening.txt"); }
std::string cachesFolderPath(std::string_view base) { return inProductFolder(base, "Caches"); }

std::string resourcesFolderPath(std::string_view folder) {
  return folder.empty() ? std::string() : folderWithSlash(folder) + "Resources";
}

std::vector<std::byte> readFileBytes(const std::string& path) { return os::readAll(path, largestPipelineCache); }

bool keepFile(const std::string& path, std::string_view bytes, const char* label) {
  if (path.empty()) return false;
  // The result of making the folder is not checked; only the replace's result decides the answer.
  os::makeFolder(parentFolder(path));
  const os::ReplaceResult result = os::replaceWhole(path, bytes);
  using Step = os::ReplaceResult::Step;
  if (result.failed == Step::done) return true;
  // A failure at the create step names the ".new" file; a failure at any later step names the kept
  // file itself.
  if (result.failed == Step::create) {
    logErr("%s: could not write %s (error %d: %s)\n", label, (path + ".new").c_str(), result.error,
           os::errorText(result.error).c_str());
    return false;
  }
  logErr("%s: could not keep %s (error %d: %s)\n", label, path.c_str(), result.error,
         os::errorText(result.error).c_str());
  return false;
}

}  // namespace lum::win
