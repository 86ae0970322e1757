/*
 * Finds the folders of baked pictures that ship beside the program, both for a painting and for a
 * place in a volume, and installs those finders as the program-wide hooks. Each lookup builds its
 * path from the program folder and checks it on the disk. A failed painting lookup reports a
 * reason for the miss, while a failed place lookup logs the outcome and is marked never.
 */
#include "app/ShippedBakes.h"

#include <filesystem>
#include <string>

#include "app/Folders.h"
#include "os/Log.h"

namespace lum::win {
namespace {

bool isFolder(const std::string& path) {
  std::error_code error;
  // An empty path is no folder; the error_code overload turns a failed check into false instead of
  // an exception.
  return !path.empty() && std::filesystem::is_directory(path, error);
}

}  // namespace

BakesLookup findPaintingBakesIn(std::string_view programFolder, std::string_view name) {
  const std::string path = paintingBakesPath(programFolder, name);
  BakesLookup found;
  // An empty path means the program folder could not be found, which is reported apart from a
  // folder that is absent.
  if (path.empty()) {
    found.missing = true;
    found.reason = "the program's folder is not known";
  } else if (isFolder(path)) {
    found.folder = path;
  } else {
    found.missing = true;
    found.reason = "this copy carries no baked pictures for it (" + path + ")";
  }
  return found;
}

PlaceBakesLookup findPlaceBakesIn(std::string_view programFolder, std::string_view volume, std::string_view place) {
  const std::string path = placeBakesPath(programFolder, volume, place);
  PlaceBakesLookup found;
  if (isFolder(path)) {
    logOut("bakes: %.*s's %s\n", static_cast<int>(place.size()), place.data(),
           ("baked pictures are in " + path).c_str());
    found.folder = path;
  } else {
    logOut("bakes: %.*s's %s\n", static_cast<int>(place.size()), place.data(),
           "baked pictures are not in this copy, so it is traced");
    // Unlike a painting, a place keeps no reason: the log line above gives it.
    found.never = true;
  }
  return found;
}

// The program's folder is asked once a run for each lookup and kept.
BakesLookup findPaintingBakes(std::string_view name) {
  static const std::string folder = programFolder();
  return findPaintingBakesIn(folder, name);
}

PlaceBakesLookup findPlaceBakes(std::string_view volume, std::string_view place) {
  static const std::string folder = programFolder();
  return findPlaceBakesIn(folder, volume, place);
}

void installBakesHooks() {
  paintingBakesHook = findPaintingBakes;
  placeBakesHook = findPlaceBakes;
}

}  // namespace lum::win
