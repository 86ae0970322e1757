/*
 * Builds the folders of shipped baked lighting and holds the three program-wide hooks, which start
 * null. Every name is checked before joining: paintingBakesPath needs a safe slug, and
 * placeBakesPath also needs the volume and place pair to be in the fixed list of seven, so any
 * other place yields an empty path.
 */
#include "win/BakesLookup.h"

#include <algorithm>
#include <array>
#include <utility>

namespace lum {

PaintingBakesHook paintingBakesHook = nullptr;
PlaceBakesHook placeBakesHook = nullptr;
PaintingBakesHook widePictureBakesHook = nullptr;

namespace {

// Matched by exact pair, so a place shipped under another volume needs its own entry.
constexpr std::array<std::pair<std::string_view, std::string_view>, 7> shippedPlaces{{
    {"scenes", "wheel"},
    {"journeys", "departure"},
    {"journeys", "terminal"},
    {"journeys", "flightdeck"},
    {"journeys", "station"},
    {"journeys", "coach"},
    {"festoria", "skating"},
}};

// Compares lower-case only, which is enough because isSafeSlug calls this only after refusing
// every character but digits and lower-case letters; "com0" passes, as only 1 to 9 are refused.
bool isDeviceName(std::string_view name) {
  if (name == "con" || name == "prn" || name == "aux" || name == "nul") return true;
  return name.size() == 4 && (name.substr(0, 3) == "com" || name.substr(0, 3) == "lpt") && name[3] >= '1' &&
         name[3] <= '9';
}

std::string bakesFolderOf(std::string_view programFolder) {
  std::string folder(programFolder);
  // Callers check programFolder is non-empty first; back() on an empty string would be undefined.
  if (folder.back() != '/') folder += '/';
  return folder + "Bakes/";
}

}  // namespace

bool isSafeSlug(std::string_view name) {
  if (name.empty() || name.size() > 32) return false;
  const bool plain = std::all_of(name.begin(), name.end(), [](char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z');
  });
  return plain && !isDeviceName(name);
}

std::string paintingBakesPath(std::string_view programFolder, std::string_view name) {
  if (programFolder.empty() || !isSafeSlug(name)) return {};
  return bakesFolderOf(programFolder) + "paintings/" + std::string(name);
}

bool shipsPlaceBakes(std::string_view volume, std::string_view place) {
  return std::find(shippedPlaces.begin(), shippedPlaces.end(), std::pair(volume, place)) != shippedPlaces.end();
}

std::string placeBakesPath(std::string_view programFolder, std::string_view volume, std::string_view place) {
  if (programFolder.empty() || !isSafeSlug(volume) || !isSafeSlug(place) || !shipsPlaceBakes(volume, place)) {
    return {};
  }
  return bakesFolderOf(programFolder) + std::string(volume) + "/" + std::string(place);
}

}  // namespace lum
