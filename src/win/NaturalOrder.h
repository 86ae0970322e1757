#pragma once
// The order people expect of file names: numbers by value (Photo 2 before Photo 10), letters without regard to
// case, blanks and punctuation before numbers, numbers before letters, letters before other scripts; names that
// differ only in case by their bytes.
#include <string_view>

namespace lum::win {

// -1, 0 or 1; 0 only for byte-identical texts.
int naturalCompare(std::string_view a, std::string_view b);

// The order of picked files: by their names (the part after the last "/"), then by their whole paths.
bool pickedPathLess(std::string_view a, std::string_view b);

}  // namespace lum::win
