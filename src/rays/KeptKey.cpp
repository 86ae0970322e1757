/*
 * Checks kept keys and builds the names and paths kept files are stored under, and reads a
 * library's shader key from a text listing.
 */
#include "rays/KeptKey.h"

namespace lum {

bool RaysKeptKey::valid() const {
  // The name must stay under 40 characters so it fits the header's 40-byte field with a closing
  // zero.
  return !name.empty() && name.size() < 40 && width != 0 && height != 0 && groupCount != 0 &&
         groupIndex < groupCount && part >= -1;
}

std::string sizeTag(std::uint32_t width, std::uint32_t height) {
  return std::to_string(width) + "x" + std::to_string(height);
}

std::string keptFileName(const RaysKeptKey& key) {
  // Group 2 gives "group2.kept"; part 1, group 0 and thingFields[2] of 3 give
  // "mover1_group0_level3.kept".
  if (key.part < 0) return "group" + std::to_string(key.groupIndex) + ".kept";
  return "mover" + std::to_string(key.part) + "_group" + std::to_string(key.groupIndex) + "_level" +
         std::to_string(static_cast<std::int32_t>(key.thingFields[2])) + ".kept";
}

std::string keptFolderPath(const std::string& root, const std::string& group, const std::string& name) {
  // Any empty piece gives an empty path.
  if (root.empty() || group.empty() || name.empty()) return {};
  return root + "/" + group + "/" + name;
}

namespace {

// The value of exactly 16 lowercase hexadecimal digits, or 0.
std::uint64_t hexKey(std::string_view digits) {
  // Uppercase digits or any other length also give 0, so 0 stands for no key.
  if (digits.size() != 16) return 0;
  std::uint64_t key = 0;
  for (char c : digits) {
    int value = 0;
    if (c >= '0' && c <= '9') {
      value = c - '0';
    } else if (c >= 'a' && c <= 'f') {
      value = c - 'a' + 10;
    } else {
      return 0;
    }
    key = (key << 4) | static_cast<std::uint64_t>(value);
  }
  return key;
}

}  // namespace

// Looks for the first line whose text before the first space equals the library; that line's rest
// must be exactly 16 hex digits, so a trailing carriage return gives 0, and later lines for the
// same library are never read.
std::uint64_t shaderKeyOf(std::string_view text, std::string_view library) {
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    const std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
    const std::size_t space = line.find(' ');
    if (space == std::string_view::npos || line.substr(0, space) != library) continue;
    return hexKey(line.substr(space + 1));
  }
  return 0;
}

}  // namespace lum
