#pragma once
// The check of every place's look against its stored one: drawn afresh, compared, and judged by a generous bound
// that a place gone black, blown out or without its subject passes, while small changes are only listed.
#include <string>
#include <vector>

#include "PlaceLooks.h"

namespace lum::looks {

// A look with more than this share of its pixels changed noticeably has lost what it showed.
inline constexpr double kCheckBound = 0.25;

// Draws `places` and compares each with its look in `references`; answers the exit status: 0 when every place
// was drawn and is within the bound of its stored look, 1 otherwise. `everyPlace` says the places are all there
// are, so that a stored look of no place is named.
int checkLooks(const std::vector<PlaceLook>& places, bool everyPlace, const std::string& references);

// "4 min 07 s" or "12.3 s".
std::string durationText(double seconds);

}  // namespace lum::looks
