/*
 * Reads and writes the kept pipeline cache file. checkKeptCache runs refusalOf over a file's bytes
 * and, when every check passes, points at the driver data after the 64-byte header. takeKeptCache
 * then makes the device's VkPipelineCache from that data, or an empty one, and records the outcome
 * in state.keptCache. Going the other way, pipelineCacheFileOf copies the driver's current data
 * after room for the header, and writeCacheHeader fills that header with a data sum from cacheSum
 * over the same bytes. The reading and writing sides use the same header offsets, so a change to
 * one must be made to the other.
 */
#include "render/vulkan/PipelineCacheFile.h"

#include <algorithm>
#include <cstring>

#include "render/vulkan/VulkanRecord.h"

namespace lum::vulkan::detail {

namespace {

constexpr char kMagic[8] = {'S', 'N', 'R', 'P', 'C', 'A', 'C', 'H'};
constexpr std::uint32_t kFileVersion = 1;
constexpr std::uint64_t kSumStart = 0xCBF29CE484222325ull;
constexpr std::uint64_t kSumPrime = 0x100000001B3ull;
// The size of Vulkan's pipeline cache header, version one: length and version (4 bytes each),
// vendor and device IDs (4 each), then the 16-byte cache UUID, read below at offsets 0, 4, 8, 12
// and 16.
constexpr std::size_t kVulkanHeaderSize = 32;
// How many times pipelineCacheFileOf asks again when the data grew between asking its size and
// copying it.
constexpr int kDataAttempts = 3;

// Assembles from the highest byte down, so the first byte is the least significant: bytes 01 02 03
// 04 with size 4 give 0x04030201.
std::uint64_t readLittle(const std::byte* at, int size) {
  std::uint64_t value = 0;
  for (int i = size - 1; i >= 0; --i) value = (value << 8) | std::to_integer<std::uint64_t>(at[i]);
  return value;
}

void writeLittle(std::byte* at, std::uint64_t value, int size) {
  for (int i = 0; i < size; ++i) at[i] = static_cast<std::byte>((value >> (8 * i)) & 0xFF);
}

bool sameUuid(const std::byte* at, const CacheIdentity& identity) {
  return std::memcmp(at, identity.cacheUuid.data(), identity.cacheUuid.size()) == 0;
}

// Why the file cannot be taken, or nothing when it can.
const char* refusalOf(std::span<const std::byte> file, const CacheIdentity& identity) {
  // The first failing check is the reason given, so the order matters: a 40-byte file stops here,
  // and a file of 64 + 20 bytes with a good header and sums stops at the 32-byte Vulkan check.
  if (file.size() < kCacheHeaderSize) return "the file is shorter than its own header";
  if (file.size() > kLargestCacheFile) return "the file is larger than any this program keeps";
  const std::byte* header = file.data();
  if (std::memcmp(header, kMagic, sizeof kMagic) != 0) return "the file is not this program's";
  if (readLittle(header + 8, 4) != kFileVersion) return "the file was kept by another version of the program";
  if (readLittle(header + 12, 4) != identity.vendorId || readLittle(header + 16, 4) != identity.deviceId) {
    return "they were kept on other graphics";
  }
  if (readLittle(header + 20, 4) != identity.driverVersion || !sameUuid(header + 24, identity)) {
    return "they were kept by another graphics driver (the driver was updated, or changed)";
  }
  const auto data = file.subspan(kCacheHeaderSize);
  // The length is checked before the sum, so a truncated file is named as cut short rather than as
  // damaged.
  if (readLittle(header + 48, 8) != data.size()) return "the file is cut short, or has more than was kept";
  if (readLittle(header + 56, 8) != cacheSum(data)) return "the file is damaged (its sum is not what was kept)";
  if (data.size() < kVulkanHeaderSize) return "the driver's part is shorter than Vulkan's own header";
  const std::uint64_t vulkanHeaderLength = readLittle(data.data(), 4);
  // The driver's own header may be longer than 32 bytes, but it must fit inside the data.
  if (vulkanHeaderLength < kVulkanHeaderSize || vulkanHeaderLength > data.size() ||
      readLittle(data.data() + 4, 4) != VK_PIPELINE_CACHE_HEADER_VERSION_ONE) {
    return "the driver's part does not begin with Vulkan's header";
  }
  if (readLittle(data.data() + 8, 4) != identity.vendorId || readLittle(data.data() + 12, 4) != identity.deviceId ||
      !sameUuid(data.data() + 16, identity)) {
    return "the driver's part names other graphics, or another driver";
  }
  return nullptr;
}

std::string setAsideNote(const std::string& reason) {
  return "the pipelines kept from an earlier run are set aside: " + reason + "; they are made again, and kept again";
}

}  // namespace

std::uint64_t cacheSum(std::span<const std::byte> bytes) {
  // The length is folded into the starting value. For 13 bytes, whole is 8, so one 8-byte word is
  // mixed in and then five single bytes.
  std::uint64_t h = kSumStart ^ bytes.size();
  const std::size_t whole = bytes.size() / 8 * 8;
  for (std::size_t at = 0; at < whole; at += 8) h = (h ^ readLittle(bytes.data() + at, 8)) * kSumPrime;
  for (std::size_t at = whole; at < bytes.size(); ++at) h = (h ^ std::to_integer<std::uint64_t>(bytes[at])) * kSumPrime;
  return h;
}

bool writeCacheHeader(std::span<std::byte> file, const CacheIdentity& identity, std::uint64_t listSum) {
  if (file.size() < kCacheHeaderSize) return false;
  std::byte* header = file.data();
  std::memcpy(header, kMagic, sizeof kMagic);
  writeLittle(header + 8, kFileVersion, 4);
  writeLittle(header + 12, identity.vendorId, 4);
  writeLittle(header + 16, identity.deviceId, 4);
  writeLittle(header + 20, identity.driverVersion, 4);
  std::memcpy(header + 24, identity.cacheUuid.data(), identity.cacheUuid.size());
  writeLittle(header + 40, listSum, 8);
  const auto data = file.subspan(kCacheHeaderSize);
  // The length and the sum cover whatever follows the header in the span, so the caller must size
  // the span to the data first.
  writeLittle(header + 48, data.size(), 8);
  writeLittle(header + 56, cacheSum(data), 8);
  return true;
}

KeptCacheCheck checkKeptCache(std::span<const std::byte> file, const CacheIdentity& identity) {
  KeptCacheCheck check;
  // An empty file, as when nothing was kept yet, gives a failed check with no note, so nothing is
  // reported.
  if (file.empty()) return check;
  if (const char* reason = refusalOf(file, identity)) {
    check.note = setAsideNote(reason);
    return check;
  }
  check.ok = true;
  // data points into the caller's bytes and is usable only while they are.
  check.data = file.data() + kCacheHeaderSize;
  check.size = file.size() - kCacheHeaderSize;
  check.listSum = readLittle(file.data() + 40, 8);
  return check;
}

void takeKeptCache(DeviceState& state, std::span<const std::byte> file) {
  const KeptCacheCheck check = checkKeptCache(file, state.cacheIdentity);
  state.keptCache.note = check.note;
  if (check.ok) {
    auto info = vkRecord<VkPipelineCacheCreateInfo>(VK_STRUCTURE_TYPE_PIPELINE_CACHE_CREATE_INFO);
    info.initialDataSize = check.size;
    info.pInitialData = check.data;
    if (vkCreatePipelineCache(state.device, &info, nullptr, &state.pipelineCache) == VK_SUCCESS) {
      state.keptCache.taken = true;
      state.keptCache.listSum = check.listSum;
      state.keptCache.dataSize = check.size;
    } else {
      // The kept data is dropped rather than failing device creation, and the empty cache below
      // takes its place.
      state.pipelineCache = VK_NULL_HANDLE;
      state.keptCache.note = setAsideNote("the graphics driver would not take them");
    }
  }
  // Reached whenever nothing was taken. If even an empty cache cannot be made, pipelineCache stays
  // null, and the size and file functions then answer 0 and empty.
  if (state.pipelineCache == VK_NULL_HANDLE) {
    auto info = vkRecord<VkPipelineCacheCreateInfo>(VK_STRUCTURE_TYPE_PIPELINE_CACHE_CREATE_INFO);
    if (vkCreatePipelineCache(state.device, &info, nullptr, &state.pipelineCache) != VK_SUCCESS) {
      state.pipelineCache = VK_NULL_HANDLE;
    }
  }
}

std::uint64_t pipelineCacheSizeOf(DeviceState& state) {
  if (state.pipelineCache == VK_NULL_HANDLE) return 0;
  std::size_t size = 0;
  if (vkGetPipelineCacheData(state.device, state.pipelineCache, &size, nullptr) != VK_SUCCESS) return 0;
  return size;
}

std::vector<std::byte> pipelineCacheFileOf(DeviceState& state, std::uint64_t listSum) {
  if (state.pipelineCache == VK_NULL_HANDLE) return {};
  for (int attempt = 0; attempt < kDataAttempts; ++attempt) {
    std::size_t size = 0;
    if (vkGetPipelineCacheData(state.device, state.pipelineCache, &size, nullptr) != VK_SUCCESS || size == 0 ||
        size > kLargestCacheData) {
      return {};
    }
    // Leaves room over the reported size in case the data grows before the copy: 160000 bytes give
    // 160000 + 10000 + 4096 = 174096.
    std::size_t room = size + size / 16 + 4096;
    std::vector<std::byte> file(kCacheHeaderSize + room);
    // The driver sets room to the bytes it wrote and answers VK_INCOMPLETE when they did not all
    // fit, which starts a fresh attempt.
    const VkResult result = vkGetPipelineCacheData(state.device, state.pipelineCache, &room,
                                                   file.data() + kCacheHeaderSize);
    if (result == VK_INCOMPLETE) continue;
    if (result != VK_SUCCESS) return {};
    // Trims the spare room, so the header's length and sum cover only the data that was written.
    file.resize(kCacheHeaderSize + room);
    writeCacheHeader(file, state.cacheIdentity, listSum);
    return file;
  }
  return {};
}

}  // namespace lum::vulkan::detail
