// Any bytes in place of the kept pipeline cache are checked without a crash, and what passes lies inside the
// file; the same bytes as the driver's data under the headers the program and the driver write always pass.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <span>
#include <vector>

#include "render/vulkan/PipelineCacheFile.h"

namespace {

using lum::vulkan::detail::CacheIdentity;
using lum::vulkan::detail::KeptCacheCheck;
using lum::vulkan::detail::checkKeptCache;

void checkWithin(std::span<const std::byte> file, const KeptCacheCheck& check) {
  if (!check.ok) return;
  if (check.data < file.data() || check.size > file.size() ||
      std::size_t(check.data - file.data()) > file.size() - check.size)
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto bytes = std::as_bytes(std::span(data, size));
  CacheIdentity identity;
  identity.vendorId = 0x10005;
  identity.deviceId = 7;
  identity.cacheUuid[3] = 0x5a;
  checkWithin(bytes, checkKeptCache(bytes, identity));

  // Our header over Vulkan's own header (its length, version one, the graphics and the driver's cache UUID),
  // then the input as the driver's data.
  constexpr std::size_t kOurs = lum::vulkan::detail::kCacheHeaderSize;
  constexpr std::size_t kVulkans = 32;
  std::vector<std::byte> file(kOurs + kVulkans + size);
  const std::uint32_t vulkanWords[] = {std::uint32_t(kVulkans), 1, identity.vendorId, identity.deviceId};
  std::memcpy(file.data() + kOurs, vulkanWords, sizeof vulkanWords);
  std::memcpy(file.data() + kOurs + 16, identity.cacheUuid.data(), identity.cacheUuid.size());
  if (size > 0) std::memcpy(file.data() + kOurs + kVulkans, data, size);
  if (!lum::vulkan::detail::writeCacheHeader(file, identity, size)) std::abort();
  const KeptCacheCheck written = checkKeptCache(file, identity);
  checkWithin(file, written);
  if (!written.ok || written.size != kVulkans + size || written.listSum != size) std::abort();
  return 0;
}
