/*
 * Keys the run's scale memory by place and size, and reads and writes RememberedScale values under
 * those keys.
 */
#include "app/ScaleMemory.h"

#include <algorithm>

namespace lum::win {
namespace {

// The level of the whole picture; stored levels are capped at it.
constexpr std::uint64_t kWholeLevel = 5;

}  // namespace

// Example: slug "dunes" at 1920 by 1080 gives "dunes@1920x1080".
std::string scaleKey(std::string_view slug, std::uint32_t width, std::uint32_t height) {
  std::string key(slug);
  key += '@';
  key += std::to_string(width);
  key += 'x';
  key += std::to_string(height);
  return key;
}

RememberedScale rememberedScale(const ScaleMemory& memory, std::string_view slug, std::uint32_t width,
                                std::uint32_t height) {
  const auto found = memory.find(scaleKey(slug, width, height));
  return found == memory.end() ? RememberedScale{} : found->second;
}

void rememberScale(ScaleMemory& memory, std::string_view slug, std::uint32_t width, std::uint32_t height,
                   RememberedScale state) {
  state.level = std::min(state.level, kWholeLevel);
  memory[scaleKey(slug, width, height)] = state;
}

}  // namespace lum::win
