#pragma once
// The kept pipeline cache file: a 64-byte header of our own, then the driver's cache data as Vulkan gives it.
//   0 "SNRPCACH" | 8 version 1 | 12 vendor | 16 device | 20 driver version | 24 cache UUID (16)
//   40 list sum (u64) | 48 data length (u64) | 56 data sum (u64) | 64 driver data
// All numbers little-endian. The header binds the data to the graphics and driver, detects damage, and carries
// the sum of the pipelines list the cache was kept with.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "render/vulkan/DeviceState.h"

namespace lum::vulkan::detail {

inline constexpr std::size_t kCacheHeaderSize = 64;
inline constexpr std::uint64_t kLargestCacheFile = 0x40000000;
inline constexpr std::uint64_t kLargestCacheData = kLargestCacheFile - kCacheHeaderSize;

// The data sum: FNV over whole little-endian words, then the remaining bytes, seeded with the length.
std::uint64_t cacheSum(std::span<const std::byte> bytes);

// Fills the first 64 bytes from the bytes after them; false, writing nothing, when the span is shorter.
bool writeCacheHeader(std::span<std::byte> file, const CacheIdentity& identity, std::uint64_t listSum);

struct KeptCacheCheck {
  bool ok = false;
  const std::byte* data = nullptr;
  std::uint64_t size = 0;
  std::uint64_t listSum = 0;
  std::string note;  // empty for an empty file and for a file that passed
};
KeptCacheCheck checkKeptCache(std::span<const std::byte> file, const CacheIdentity& identity);

// Device creation's step for the kept cache: checks the file's bytes, makes the device's pipeline cache from
// them (or an empty one) and fills state.keptCache. The bytes are read only during the call.
void takeKeptCache(DeviceState& state, std::span<const std::byte> file);

// The size of the driver's data now; 0 without a cache or when the driver will not say.
std::uint64_t pipelineCacheSizeOf(DeviceState& state);

// The whole file to keep, header and data; empty when there is nothing to keep.
std::vector<std::byte> pipelineCacheFileOf(DeviceState& state, std::uint64_t listSum);

}  // namespace lum::vulkan::detail
