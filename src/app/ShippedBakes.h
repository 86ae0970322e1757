#pragma once
// The shell's lookups of the bakes that ship in this copy of the program, installed as the program-wide hooks
// before any place opens. Each call looks at the disk afresh, so a folder made during a run is found.
#include <string_view>

#include "win/BakesLookup.h"

namespace lum::win {

BakesLookup findPaintingBakes(std::string_view name);
PlaceBakesLookup findPlaceBakes(std::string_view volume, std::string_view place);

// The lookups as they answer for a given program folder.
BakesLookup findPaintingBakesIn(std::string_view programFolder, std::string_view name);
PlaceBakesLookup findPlaceBakesIn(std::string_view programFolder, std::string_view volume, std::string_view place);

// Sets the hooks to the lookups above.
void installBakesHooks();

}  // namespace lum::win
