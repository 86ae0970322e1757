#pragma once
// Which files are pictures: the extensions the installed picture loaders read, lower case with their leading
// dot (".jpg"), sorted and without duplicates, never empty.
#include <string>
#include <string_view>
#include <vector>

#include "win/PathExtension.h"

namespace lum::win {

// The loaders' extension texts (comma-separated lists such as "*.JPG, .jpeg") made into one tidy list; the
// usual ten extensions when the texts give none.
std::vector<std::string> tidyExtensions(const std::vector<std::string>& texts);

// The extensions of the picture loaders installed on this computer, asked afresh on every call.
std::vector<std::string> pictureExtensions();

}  // namespace lum::win
