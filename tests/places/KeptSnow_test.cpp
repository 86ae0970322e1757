// Brooklyn's kept snow: the file's image, everything its reader refuses (a damaged or foreign file must leave the
// street bare, never lay down a field of garbage), and the writer that replaces it whole.
#include "places/vol3/brooklyn/KeptSnow.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>

#include "os/ProcessImage.h"
#include "testing/TempFolder.h"

namespace lum {
namespace {

using testing::TempFolder;

// Drifts that run from bare (both zeros) to the highest allowed, so that every byte of the field is checked.
std::vector<float> drifts() {
  // The field holds kKeptSnowHeights heights, one more or fewer and the writer refuses it (see the
  // size cases below).
  std::vector<float> heights(kKeptSnowHeights);
  // Heights climb in steps of 0.01 from 0 to 10 and start again every 1,001 entries, so the
  // highest height the reader accepts, 10.0 at index 1000, is present; index 100 gives the 1.0
  // checked in the image.
  for (std::size_t i = 0; i < heights.size(); ++i) heights[i] = static_cast<float>(i % 1001) / 100.0f;
  // A negative zero beside the positive one at index 0; the later memcmp, unlike ==, would catch a
  // sign bit lost between writing and reading.
  heights[1] = -0.0f;
  return heights;
}

// Writes the float's bits low byte first at the offset, the image's order, whatever the host's
// byte order, so a case can replace one height in place.
void putFloat(std::string& bytes, std::size_t offset, float value) {
  const auto word = std::bit_cast<std::uint32_t>(value);
  for (int i = 0; i < 4; ++i) bytes[offset + i] = static_cast<char>(word >> (8 * i));
}

// Same as putFloat for the 8-byte count, which sits at offset 16.
void putDouble(std::string& bytes, std::size_t offset, double value) {
  const auto word = std::bit_cast<std::uint64_t>(value);
  for (int i = 0; i < 8; ++i) bytes[offset + i] = static_cast<char>(word >> (8 * i));
}

TEST(KeptSnow, TheImageIsLittleEndianAndReadsBackAsItWasKept) {
  const std::vector<float> heights = drifts();
  const std::string bytes = keptSnowBytes(1000.0, heights);
  // 846,424 bytes is a 24-byte header, then 4 bytes for each height: 211,600 of them, 460 squared.
  ASSERT_EQ(bytes.size(), 846424u);
  EXPECT_EQ(bytes.substr(0, 8), "LUMSNOWK");
  // Bytes 8 to 15 are two little-endian 32-bit words, read by the message after the check.
  EXPECT_EQ(bytes.substr(8, 8), std::string("\x01\0\0\0\xCC\x01\0\0", 8)) << "version 1, side 460";
  EXPECT_EQ(bytes.substr(16, 8), std::string("\0\0\0\0\0\x40\x8F\x40", 8)) << "1000 as a 64-bit float";
  // Heights start at offset 24, so index 100, the 101st, lies at 24 + 400; drifts() put 100 / 100
  // = 1.0 there.
  EXPECT_EQ(bytes.substr(24 + 4 * 100, 4), std::string("\0\0\x80\x3F", 4)) << "the 101st height, 1.0";

  const KeptSnow kept = parseKeptSnow(bytes);
  ASSERT_TRUE(kept.valid);
  EXPECT_EQ(kept.count, 1000.0);
  ASSERT_EQ(kept.heights.size(), heights.size());
  // Compared as raw bytes so the negative zero at index 1 has to come back with its sign.
  EXPECT_EQ(std::memcmp(kept.heights.data(), heights.data(), heights.size() * sizeof(float)), 0);
}

TEST(KeptSnow, NoImageForAFieldOfAnotherSizeOrACountOutOfRange) {
  struct Case {
    const char* what;
    std::size_t heights;
    double count;
    std::size_t bytes;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double infinity = std::numeric_limits<double>::infinity();
  // The writer gives a full image only for a whole field with a finite count from 0 to 1000
  // inclusive (negative zero counts as 0); anything else gives an empty string rather than a
  // partial file.
  const Case cases[] = {
      {"a whole field, no snow yet", kKeptSnowHeights, 0.0, 846424},
      {"a negative zero count", kKeptSnowHeights, -0.0, 846424},
      {"a height short", kKeptSnowHeights - 1, 5.0, 0},
      {"a height over", kKeptSnowHeights + 1, 5.0, 0},
      {"no field", 0, 5.0, 0},
      {"a count above 1000", kKeptSnowHeights, 1000.0001, 0},
      {"a negative count", kKeptSnowHeights, -1.0, 0},
      {"a count that is not a number", kKeptSnowHeights, nan, 0},
      {"an endless count", kKeptSnowHeights, infinity, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(keptSnowBytes(c.count, std::vector<float>(c.heights, 1.0f)).size(), c.bytes) << c.what;
  }
}

TEST(KeptSnow, AnythingButAWholeFieldInRangeIsRefusedWhole) {
  struct Case {
    const char* what;
    std::function<void(std::string&)> change;
    bool valid;
  };
  // Offset of the final height, where the upper-bound cases write.
  const std::size_t last = 24 + 4 * (kKeptSnowHeights - 1);
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // Each case changes one thing in a good image. b[7] is the magic's last byte; b[12] is the side
  // word's low byte. Count and height limits are inclusive (1000 and 10 pass, the next values up
  // fail), and negative zero passes like zero.
  const Case cases[] = {
      {"as written", [](std::string&) {}, true},
      {"846,423 bytes", [](std::string& b) { b.pop_back(); }, false},
      {"846,425 bytes", [](std::string& b) { b.push_back('\0'); }, false},
      {"nothing", [](std::string& b) { b.clear(); }, false},
      {"another magic", [](std::string& b) { b[7] = 'X'; }, false},
      {"version 2", [](std::string& b) { b[8] = 2; }, false},
      {"side 459", [](std::string& b) { b[12] = static_cast<char>(0xCB); }, false},
      {"a count of 1000", [](std::string& b) { putDouble(b, 16, 1000.0); }, true},
      {"a count just above 1000", [](std::string& b) { putDouble(b, 16, std::nextafter(1000.0, 2000.0)); }, false},
      {"a negative zero count", [](std::string& b) { putDouble(b, 16, -0.0); }, true},
      {"a negative count", [](std::string& b) { putDouble(b, 16, -0.5); }, false},
      {"a count that is not a number", [](std::string& b) { putDouble(b, 16, std::nan("")); }, false},
      {"a height of 10", [&](std::string& b) { putFloat(b, last, 10.0f); }, true},
      {"a height of 10.000001", [&](std::string& b) { putFloat(b, last, 10.000001f); }, false},
      {"a negative height", [&](std::string& b) { putFloat(b, 24, -0.001f); }, false},
      {"an endless height", [&](std::string& b) { putFloat(b, last, std::numeric_limits<float>::infinity()); },
       false},
      {"a height that is not a number", [&](std::string& b) { putFloat(b, 24 + 4 * 7, nan); }, false},
  };
  // One good image; every case works on its own copy, so no change leaks into the next case.
  const std::string written = keptSnowBytes(12.5, drifts());
  for (const Case& c : cases) {
    std::string bytes = written;
    c.change(bytes);
    const KeptSnow kept = parseKeptSnow(bytes);
    EXPECT_EQ(kept.valid, c.valid) << c.what;
    // A refused image must come back with no count and no heights at all, never part of a field.
    if (!c.valid) {
      EXPECT_EQ(kept.count, 0.0) << c.what;
      EXPECT_TRUE(kept.heights.empty()) << c.what;
    }
  }
}

class KeptSnowFile : public ::testing::Test {
 protected:
  TempFolder temp;
  std::string path = temp.file("brooklyn-snow.kept");
  // The name the writer stages the new image under, made from this process's id; a good write
  // leaves nothing there.
  std::string temporary = path + ".writing." + std::to_string(os::ownProcessId());
  std::string bytes = keptSnowBytes(3.0, drifts());
};

TEST_F(KeptSnowFile, IsWrittenWholeAndReadBack) {
  ASSERT_TRUE(writeKeptSnow(path, bytes));
  EXPECT_FALSE(testing::exists(temporary));
  EXPECT_EQ(readKeptSnow(path), bytes);
  EXPECT_TRUE(parseKeptSnow(readKeptSnow(path)).valid);

  // A longer file reads one byte over, which the check refuses.
  testing::writeFile(path, bytes + "and more");
  // The reader stops one byte past the expected size, enough for parseKeptSnow to see that the
  // file is too long without reading all of it.
  EXPECT_EQ(readKeptSnow(path).size(), 846425u);
  EXPECT_FALSE(parseKeptSnow(readKeptSnow(path)).valid);

  // An empty path or a missing file reads as no bytes, which the parser refuses like any damaged
  // image.
  EXPECT_TRUE(readKeptSnow("").empty());
  EXPECT_TRUE(readKeptSnow(temp.file("missing.kept")).empty());
  // Writing fails on an empty path or into a folder that does not exist.
  EXPECT_FALSE(writeKeptSnow("", bytes));
  EXPECT_FALSE(writeKeptSnow(temp.file("no such folder/brooklyn-snow.kept"), bytes));
}

TEST_F(KeptSnowFile, NoBytesLetsTheFileGo) {
  ASSERT_TRUE(writeKeptSnow(path, bytes));
  // Writing no bytes deletes the kept file and counts as success, even when no file is there.
  EXPECT_TRUE(writeKeptSnow(path, ""));
  EXPECT_FALSE(testing::exists(path));
  EXPECT_TRUE(writeKeptSnow(path, "")) << "a file never kept is gone already";
  // The empty path is still refused even when there is nothing to write.
  EXPECT_FALSE(writeKeptSnow("", ""));
}

// The temporary's name can be foreseen: a link planted there must not take the snow into another file, and
// the file kept before stays whole.
TEST_F(KeptSnowFile, ALinkInTheTemporarysPlaceIsRefused) {
  testing::writeFile(path, "kept before");
  const std::string other = temp.file("someone else's");
  testing::writeFile(other, "theirs");
  // A link planted at the predictable staging name; the write must fail and leave both the link's
  // target and the old file as they were.
  ASSERT_EQ(::symlink(other.c_str(), temporary.c_str()), 0);
  EXPECT_FALSE(writeKeptSnow(path, bytes));
  EXPECT_EQ(testing::readFile(other), "theirs");
  EXPECT_EQ(testing::readFile(path), "kept before");
}

}  // namespace
}  // namespace lum
