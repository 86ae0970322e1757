#pragma once
// The extension of a path as the decoders are chosen by it: from its last dot, ASCII letters in lower case.
#include <string>
#include <string_view>

namespace lum {

// ".jpg" for "/home/ann/Photo.JPG"; empty when there is no dot in the last part of the path or the dot ends it.
std::string extensionOf(std::string_view path);

}  // namespace lum
