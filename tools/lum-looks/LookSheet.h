#pragma once
// One picture of every place a change altered: a row a place, largest change first, each with a line naming the
// place over its old look, its new look and their difference made bright enough to see.
#include <string>
#include <vector>

#include "LookComparison.h"

namespace lum {
class TextRasterizer;
}

namespace lum::looks {

// Writes the sheet of `differing` (looks read from the folders `before` and `after`) to `path`; false, with the
// reason in `why`, when a look cannot be read again or the sheet cannot be written. Without `text`, the rows go
// without their names, in the order given.
bool writeSheet(const std::string& path, const std::string& before, const std::string& after,
                const std::vector<LookDifference>& differing, TextRasterizer* text, std::string& why);

}  // namespace lum::looks
