#pragma once
// Which files are pictures: the extensions the installed picture loaders read, lower case with their leading
// dot (".jpg"), sorted and without duplicates, never empty.
#include <string>
#include <string_view>
#include <vector>

namespace lum {

// The path's extension from its last dot, ASCII letters lowered; empty when there is no dot, the dot ends the
// path, or the last dot lies in a folder name before the last "/".
std::string extensionOf(std::string_view path);

}  // namespace lum

namespace lum::win {

// The loaders' extension texts (comma-separated lists such as "*.JPG, .jpeg") made into one tidy list; the
// usual ten extensions when the texts give none.
std::vector<std::string> tidyExtensions(const std::vector<std::string>& texts);

// The extensions of the picture loaders installed on this computer, asked afresh on every call.
std::vector<std::string> pictureExtensions();

}  // namespace lum::win
