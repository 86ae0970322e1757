#pragma once
// Baked lighting that ships with the program: one folder a painting under "Bakes/paintings" and one a traced
// place under "Bakes/<volume>/<place>" in the program's folder. The painting engine and the traced places'
// keepers ask for them through program-wide hooks the shell sets at start, before any place opens.
#include <cstdint>
#include <string>
#include <string_view>

namespace lum {

// What a painting's lookup answers.
struct BakesLookup {
  std::string folder;    // the bakes folder found, or empty
  bool missing = false;  // no folder was found
  std::string reason;    // why nothing was found, or empty
  std::int64_t first = -1;
  std::int64_t second = -1;
};

// What a traced place's lookup answers.
struct PlaceBakesLookup {
  std::string folder;   // the bakes folder found, or empty
  bool later = false;   // ask again only after a long wait
  bool never = false;   // ask no more: this copy has no bakes for the place
  std::int64_t first = -1;
  std::int64_t second = -1;
};

using PaintingBakesHook = BakesLookup (*)(std::string_view name);
using PlaceBakesHook = PlaceBakesLookup (*)(std::string_view volume, std::string_view place);

// Set once by the shell on the main thread before any place opens, and only read afterwards.
extern PaintingBakesHook paintingBakesHook;
extern PlaceBakesHook placeBakesHook;
extern PaintingBakesHook widePictureBakesHook;

// A name that can stand as one folder name anywhere: 1 to 32 digits and lower-case letters, and none of the
// reserved device names ("con", "prn", "aux", "nul", "com1" to "com9", "lpt1" to "lpt9") that a copy of the
// folder on another system would not hold.
bool isSafeSlug(std::string_view name);

// The painting's bakes folder under the program's folder; empty when the folder is empty or the name unsafe.
std::string paintingBakesPath(std::string_view programFolder, std::string_view name);

// True for the traced places whose bakes ship with the program.
bool shipsPlaceBakes(std::string_view volume, std::string_view place);

// The traced place's bakes folder; empty when the folder is empty, a name is unsafe or the place ships none.
std::string placeBakesPath(std::string_view programFolder, std::string_view volume, std::string_view place);

}  // namespace lum
