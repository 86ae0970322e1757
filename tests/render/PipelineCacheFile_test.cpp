// The kept pipeline cache file: its sum, its header, and every outcome of the check a file goes through before
// the driver is offered its data.
#include <gtest/gtest.h>
#include <sys/mman.h>

#include <cstring>
#include <functional>

#include "render/vulkan/PipelineCacheFile.h"

namespace lum::vulkan::detail {
namespace {

// Views the text's characters as raw bytes with no terminator, so each sum below covers exactly
// the visible letters.
std::span<const std::byte> bytesOf(std::string_view text) { return std::as_bytes(std::span(text)); }

// Every UUID byte is nonzero (1 to 16), so the cases that set the last byte to zero are sure to
// differ from it.
CacheIdentity identity() {
  CacheIdentity id;
  id.vendorId = 0x10005;
  id.deviceId = 7;
  id.driverVersion = 42;
  for (std::uint8_t i = 0; i < 16; ++i) id.cacheUuid[i] = static_cast<std::uint8_t>(i + 1);
  return id;
}

// Writes little-endian whatever the host's order: 0x10005 placed at `at` becomes the bytes 05 00
// 01 00.
void put32(std::vector<std::byte>& file, std::size_t at, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) file[at + i] = static_cast<std::byte>(value >> (8 * i));
}

// A whole file as pipelineCacheFile writes it: our header, Vulkan's header naming the identity, some data.
std::vector<std::byte> goodFile(std::uint64_t listSum = 77) {
  // Vulkan's header starts right after our 64-byte header: its length 32 at 64, its version 1 at
  // 68, the vendor at 72, the device at 76 and the 16-byte UUID at 80 to 95; the last 100 bytes,
  // from 96, stand for the driver's data, 196 bytes in all.
  const CacheIdentity id = identity();
  std::vector<std::byte> file(kCacheHeaderSize + 32 + 100);
  put32(file, 64, 32);
  put32(file, 68, 1);
  put32(file, 72, id.vendorId);
  put32(file, 76, id.deviceId);
  std::memcpy(file.data() + 80, id.cacheUuid.data(), 16);
  for (std::size_t i = 96; i < file.size(); ++i) file[i] = static_cast<std::byte>(i * 7);
  // Written last, once every byte after the header is final; changing the last byte after this is
  // what the damaged-sum case does.
  writeCacheHeader(file, id, listSum);
  return file;
}

// Pins three fixed inputs to exact 64-bit results, so any change to the sum would make every file
// kept before fail its check.
TEST(CacheSum, MatchesTheWorkedExamples) {
  EXPECT_EQ(cacheSum({}), 0xCBF29CE484222325ull);
  EXPECT_EQ(cacheSum(bytesOf("abc")), 0x00431519134165F2ull);
  EXPECT_EQ(cacheSum(bytesOf("abcdefghij")), 0x0E7A9B28B0C52889ull);
}

TEST(CacheHeader, RefusesASpanShorterThanItself) {
  std::vector<std::byte> short63(63, std::byte{0x55});
  // A span one byte short of the header is refused and left as it was, as the untouched first byte
  // shows.
  EXPECT_FALSE(writeCacheHeader(short63, identity(), 1));
  EXPECT_EQ(short63[0], std::byte{0x55});
  const auto file = goodFile();
  EXPECT_EQ(std::memcmp(file.data(), "SNRPCACH", 8), 0);
}

// One row of the table: `damage` may change the file, the identity later handed to the check, or
// both.
struct Outcome {
  const char* what;
  std::function<void(std::vector<std::byte>&, CacheIdentity&)> damage;
  const char* reason;  // empty for a file that is taken
};

TEST(KeptCacheCheck, GivesEachOutcome) {
  const std::string aside = "the pipelines kept from an earlier run are set aside: ";
  const std::string tail = "; they are made again, and kept again";
  // Rewrites our header after damage to Vulkan's part, so the file's own sum matches again and the
  // check gets past its sum test to the header test the row is for.
  auto resum = [](std::vector<std::byte>& f, CacheIdentity& id) { writeCacheHeader(f, id, 77); };
  // Rows that change only the identity leave the file naming the old graphics or driver. Offsets
  // follow goodFile: f[95] is the UUID's last byte (80 + 15), and "exactly a header" leaves 0
  // driver bytes against Vulkan's 32.
  const std::vector<Outcome> outcomes = {
      {"shorter than a header", [](auto& f, auto&) { f.resize(63); }, "the file is shorter than its own header"},
      {"another magic", [](auto& f, auto&) { f[3] = std::byte{'X'}; }, "the file is not this program's"},
      {"version 2", [](auto& f, auto&) { put32(f, 8, 2); }, "the file was kept by another version of the program"},
      {"another vendor", [](auto&, auto& id) { id.vendorId = 1; }, "they were kept on other graphics"},
      {"another device", [](auto&, auto& id) { id.deviceId = 8; }, "they were kept on other graphics"},
      {"a driver update", [](auto&, auto& id) { id.driverVersion = 43; },
       "they were kept by another graphics driver (the driver was updated, or changed)"},
      {"another cache UUID", [](auto&, auto& id) { id.cacheUuid[15] = 0; },
       "they were kept by another graphics driver (the driver was updated, or changed)"},
      {"a byte cut off", [](auto& f, auto&) { f.pop_back(); }, "the file is cut short, or has more than was kept"},
      {"a byte more", [](auto& f, auto&) { f.push_back(std::byte{0}); },
       "the file is cut short, or has more than was kept"},
      {"its last byte changed", [](auto& f, auto&) { f.back() ^= std::byte{1}; },
       "the file is damaged (its sum is not what was kept)"},
      {"exactly a header", [resum](auto& f, auto& id) { f.resize(64); resum(f, id); },
       "the driver's part is shorter than Vulkan's own header"},
      {"Vulkan's header length 16", [resum](auto& f, auto& id) { put32(f, 64, 16); resum(f, id); },
       "the driver's part does not begin with Vulkan's header"},
      {"Vulkan's header longer than the data", [resum](auto& f, auto& id) { put32(f, 64, 1000); resum(f, id); },
       "the driver's part does not begin with Vulkan's header"},
      {"Vulkan's header version 2", [resum](auto& f, auto& id) { put32(f, 68, 2); resum(f, id); },
       "the driver's part does not begin with Vulkan's header"},
      {"Vulkan's header names another device", [resum](auto& f, auto& id) { put32(f, 76, 9); resum(f, id); },
       "the driver's part names other graphics, or another driver"},
      {"Vulkan's header names another UUID", [resum](auto& f, auto& id) { f[95] = std::byte{0}; resum(f, id); },
       "the driver's part names other graphics, or another driver"},
      {"a file as kept", [](auto&, auto&) {}, ""},
  };
  for (const Outcome& outcome : outcomes) {
    // Each row starts from a fresh file and identity, so no damage carries over to the next row.
    auto file = goodFile();
    CacheIdentity id = identity();
    outcome.damage(file, id);
    const KeptCacheCheck check = checkKeptCache(file, id);
    const std::string reason = outcome.reason;
    EXPECT_EQ(check.ok, reason.empty()) << outcome.what;
    // The whole note is compared, opening and closing words included; a taken file has an empty
    // note.
    EXPECT_EQ(check.note, reason.empty() ? "" : aside + reason + tail) << outcome.what;
  }
}

TEST(KeptCacheCheck, TakesAGoodFileWithItsListSum) {
  // A list sum wider than 32 bits shows that the whole 64-bit value comes back.
  const auto file = goodFile(0x1234567890ull);
  const KeptCacheCheck check = checkKeptCache(file, identity());
  ASSERT_TRUE(check.ok);
  EXPECT_EQ(check.listSum, 0x1234567890ull);
  // The data is the 132 bytes after our header, pointed to in place inside the file rather than
  // copied.
  EXPECT_EQ(check.size, file.size() - 64);
  EXPECT_EQ(check.data, file.data() + 64);
}

TEST(KeptCacheCheck, AnEmptyFileIsNothingKept) {
  // An empty span is neither taken nor set aside with a note: there was nothing kept.
  const KeptCacheCheck check = checkKeptCache({}, identity());
  EXPECT_FALSE(check.ok);
  EXPECT_TRUE(check.note.empty());
}

TEST(KeptCacheCheck, RefusesAnOversizedFileBeforeReadingIt) {
  // Pages never touched cost nothing: only the size is looked at.
  const std::size_t size = kLargestCacheFile + 1;
  // No access is allowed to these pages, so any read of the data would fault; the test passes only
  // if the size alone decides the outcome.
  void* pages = mmap(nullptr, size, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  ASSERT_NE(pages, MAP_FAILED);
  const KeptCacheCheck check = checkKeptCache({static_cast<const std::byte*>(pages), size}, identity());
  EXPECT_FALSE(check.ok);
  EXPECT_NE(check.note.find("the file is larger than any this program keeps"), std::string::npos);
  munmap(pages, size);
}

}  // namespace
}  // namespace lum::vulkan::detail
