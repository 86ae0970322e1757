// The sizes a painting's pictures were kept at, nearest the traced size first.
#include "painting/NearestKept.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>

#include "os/FolderListing.h"
#include "rays/KeptFile.h"

namespace lum {
namespace {

constexpr std::uint32_t kMostSide = 16384;
// More folders than any painting keeps sizes for: the listing stops there.
constexpr std::size_t kMostFolders = 256;

// A side of a size tag isSizeTag accepted: its digits, when 1 to the largest side kept.
std::optional<std::uint32_t> sideOf(std::string_view digits) {
  std::uint32_t side = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), side);
  if (error != std::errc{} || end != digits.data() + digits.size() || side == 0 || side > kMostSide) {
    return std::nullopt;
  }
  return side;
}

// The same shape: the kept height is the traced height scaled by the widths, to within a pixel.
bool sameShape(const RaysSize& kept, std::uint32_t width, std::uint32_t height) {
  const double scaled = static_cast<double>(height) * kept.width / width;
  return std::abs(scaled - kept.height) <= 1.0;
}

}  // namespace

std::optional<RaysSize> sizeOfTag(std::string_view tag) {
  if (!isSizeTag(std::string(tag))) return std::nullopt;
  const std::size_t x = tag.find('x');
  const std::optional<std::uint32_t> width = sideOf(tag.substr(0, x));
  const std::optional<std::uint32_t> height = sideOf(tag.substr(x + 1));
  if (!width || !height) return std::nullopt;
  return RaysSize{*width, *height, 1};
}

std::vector<RaysSize> keptSizesNearest(const std::string& folder, std::uint32_t width, std::uint32_t height,
                                       std::size_t most) {
  std::vector<RaysSize> sizes;
  if (folder.empty() || width == 0 || height == 0 || most == 0) return sizes;
  for (const os::FolderEntry& entry : os::folderEntries(folder, kMostFolders)) {
    if (!entry.isFolder) continue;
    const std::optional<RaysSize> size = sizeOfTag(entry.name);
    if (!size || (size->width == width && size->height == height) || !sameShape(*size, width, height)) continue;
    sizes.push_back(*size);
  }
  const auto distance = [width](const RaysSize& size) {
    return std::abs(std::log(static_cast<double>(size.width) / width));
  };
  std::sort(sizes.begin(), sizes.end(), [&](const RaysSize& a, const RaysSize& b) {
    const double da = distance(a), db = distance(b);
    return da != db ? da < db : a.width > b.width;
  });
  if (sizes.size() > most) sizes.resize(most);
  return sizes;
}

}  // namespace lum
