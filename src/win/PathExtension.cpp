/*
 * Returns a path's part from its last dot with ASCII capitals lowered, or empty when the dot is
 * missing, ends the path or lies before the last slash.
 */
#include "win/PathExtension.h"

namespace lum {

std::string extensionOf(std::string_view path) {
  const std::size_t dot = path.rfind('.');
  const std::size_t slash = path.rfind('/');
  if (dot == std::string_view::npos || dot + 1 == path.size()) return {};
  if (slash != std::string_view::npos && dot < slash) return {};
  std::string extension(path.substr(dot));
  for (char& c : extension) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return extension;
}

}  // namespace lum
