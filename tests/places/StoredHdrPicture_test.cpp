// The stored HDR picture at half size: decoded on every core in strips that must land on the right rows, kept in
// a ".halves" file that is taken up only when it matches the stored picture exactly, and refused whole for a
// stored picture that is not whole 4×4 blocks.
#include "places/common/StoredHdrPicture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "testing/AstcFixture.h"
#include "testing/TempFolder.h"
#include "win/HalfFloat.h"

namespace lum {
namespace {

using testing::astcBlocks;
using testing::hdrGradient;
using testing::readFile;
using testing::TempFolder;
using testing::writeFile;

struct Stored {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::vector<std::uint8_t> blocks;
};

Stored storedGradient(std::uint32_t width, std::uint32_t height) {
  return {width, height, astcBlocks(width, height, hdrGradient(width, height))};
}

HalfPicture convert(const Stored& stored, const std::string& path, std::string_view tag = {}) {
  return halvesFromStored(stored.blocks.data(), stored.blocks.size(), stored.width, stored.height, path, tag);
}

// Several strips (16 block rows each) with a short last one, so that a strip written to the wrong rows shows.
TEST(StoredHdrPicture, StripsDecodedOnEveryCoreMatchTheWholePictureAveraged) {
  const Stored stored = storedGradient(24, 4 * 37);
  ASSERT_FALSE(stored.blocks.empty());
  const std::vector<std::uint16_t> whole = testing::astcDecodedWhole(stored.blocks, stored.width, stored.height);
  ASSERT_FALSE(whole.empty());
  std::vector<std::uint16_t> expected(std::size_t{12} * 74 * 4);
  reduceHalves2x2(whole.data(), stored.width, 74, expected.data());

  std::vector<std::uint16_t> reduced(expected.size(), 0xFFFF);
  ASSERT_TRUE(decodeAstcReduced(stored.blocks.data(), stored.blocks.size(), stored.width, stored.height,
                                reduced.data()));
  EXPECT_EQ(reduced, expected);
  // The picture is high-dynamic-range: its red reaches well above 1 on the right.
  EXPECT_GT(fromHalf(reduced[(11 + 12 * 40) * 4]), 4.0f);
}

TEST(StoredHdrPicture, ReducesEachSquareToTheMeanOfItsFourPixels) {
  struct Case {
    const char* what;
    float a, b, c, d, mean;
  };
  const Case cases[] = {
      {"plain", 1.0f, 2.0f, 3.0f, 4.0f, 2.5f},
      {"bright", 1000.0f, 3000.0f, 0.0f, 4000.0f, 2000.0f},
      {"negative cancels", -2.0f, 2.0f, -6.0f, 6.0f, 0.0f},
      // 2049 is not a half: the mean rounds to the even neighbour 2048.
      {"rounds to even", 2048.0f, 2048.0f, 2050.0f, 2050.0f, 2048.0f},
  };
  for (const Case& c : cases) {
    // Two rows of two pixels; every channel carries the same four values.
    std::vector<std::uint16_t> rows;
    for (const float value : {c.a, c.b, c.c, c.d}) rows.insert(rows.end(), 4, toHalf(value));
    std::uint16_t out[4] = {};
    reduceHalves2x2(rows.data(), 2, 1, out);
    for (const std::uint16_t half : out) EXPECT_EQ(fromHalf(half), c.mean) << c.what;
  }
  std::uint16_t untouched = 7;
  reduceHalves2x2(nullptr, 1, 1, &untouched);
  reduceHalves2x2(nullptr, 8, 0, &untouched);
  EXPECT_EQ(untouched, 7);
}

TEST(StoredHdrPicture, KeepsTheHalvesAndTakesThemUpAgain) {
  TempFolder folder;
  const std::string path = folder.file("wall.astc.halves");
  const Stored stored = storedGradient(8, 8);

  const HalfPicture first = convert(stored, path);
  EXPECT_EQ(first.width, 4u);
  EXPECT_EQ(first.height, 4u);
  EXPECT_TRUE(first.kept);
  EXPECT_FALSE(first.fromKept);
  EXPECT_EQ(readFile(path).size(), 152u);
  EXPECT_FALSE(testing::exists(path + ".being"));

  const HalfPicture second = convert(stored, path);
  EXPECT_TRUE(second.fromKept);
  EXPECT_FALSE(second.kept);
  EXPECT_EQ(second.halves, first.halves);
}

// Every way a kept file can fail to match is converted over and written again whole.
TEST(StoredHdrPicture, AKeptFileThatDoesNotMatchIsConvertedOver) {
  struct Case {
    const char* what;
    void (*spoil)(std::string& bytes);
  };
  const Case cases[] = {
      {"a byte more", [](std::string& b) { b.push_back('\0'); }},
      {"a byte less", [](std::string& b) { b.pop_back(); }},
      {"another key", [](std::string& b) { b[16] = static_cast<char>(b[16] ^ 1); }},
      {"another width", [](std::string& b) { b[8] = 8; }},
      {"another magic", [](std::string& b) { b[7] = '2'; }},
      {"header only", [](std::string& b) { b.resize(kHalvesHeaderBytes); }},
  };
  const Stored stored = storedGradient(8, 8);
  TempFolder folder;
  const std::string path = folder.file("wall.astc.halves");
  const HalfPicture made = convert(stored, path);
  const std::string good = readFile(path);
  ASSERT_EQ(good.size(), 152u);
  for (const Case& c : cases) {
    std::string spoilt = good;
    c.spoil(spoilt);
    writeFile(path, spoilt);
    const HalfPicture again = convert(stored, path);
    EXPECT_FALSE(again.fromKept) << c.what;
    EXPECT_TRUE(again.kept) << c.what;
    EXPECT_EQ(again.halves, made.halves) << c.what;
    EXPECT_EQ(readFile(path), good) << c.what;
  }
}

TEST(StoredHdrPicture, AStoredPictureThatIsNotWholeBlocksIsRefusedAndNothingKept) {
  const Stored stored = storedGradient(8, 8);
  struct Case {
    const char* what;
    const std::uint8_t* payload;
    std::uint64_t bytes;
    std::uint32_t width, height;
  };
  const Case cases[] = {
      {"width 6", stored.blocks.data(), stored.blocks.size(), 6, 8},
      {"height 10", stored.blocks.data(), stored.blocks.size(), 8, 10},
      {"no width", stored.blocks.data(), stored.blocks.size(), 0, 8},
      {"a block short", stored.blocks.data(), stored.blocks.size() - 16, 8, 8},
      {"a block over", stored.blocks.data(), stored.blocks.size() + 16, 8, 8},
      {"no payload", nullptr, stored.blocks.size(), 8, 8},
  };
  TempFolder folder;
  for (const Case& c : cases) {
    const std::string path = folder.file(std::string(c.what) + ".halves");
    const HalfPicture picture = halvesFromStored(c.payload, c.bytes, c.width, c.height, path, {});
    EXPECT_TRUE(picture.halves.empty()) << c.what;
    EXPECT_FALSE(picture.kept) << c.what;
    EXPECT_FALSE(testing::exists(path)) << c.what;
    EXPECT_FALSE(testing::exists(path + ".being")) << c.what;
  }
}

TEST(StoredHdrPicture, WithoutAPlaceToKeepEveryRunConverts) {
  const Stored stored = storedGradient(8, 8);
  TempFolder folder;
  const struct {
    const char* what;
    std::string path;
  } cases[] = {{"no keep folder", ""}, {"a folder that is not there", folder.file("gone/wall.astc.halves")}};
  for (const auto& c : cases) {
    for (int run = 0; run < 2; ++run) {
      const HalfPicture picture = convert(stored, c.path);
      EXPECT_FALSE(picture.halves.empty()) << c.what;
      EXPECT_FALSE(picture.kept) << c.what;
      EXPECT_FALSE(picture.fromKept) << c.what;
    }
  }
  EXPECT_FALSE(testing::exists(folder.file("gone")));
}

// The key samples one block in 256: a change there, or in the size, payload length or tag, makes the kept file
// stale; a change in a block between samples does not.
TEST(StoredHdrPicture, TheKeyFollowsSizeTagAndSampledBlocks) {
  std::vector<std::uint8_t> payload(3 * 4096 + 64, 0x5A);
  const auto key = [&](std::uint32_t width, std::string_view tag = {}) {
    return halvesKey(payload.data(), payload.size(), width, 16, tag);
  };
  const std::uint64_t plain = key(256);
  EXPECT_NE(key(252), plain);
  EXPECT_NE(key(256, "express"), plain);
  EXPECT_NE(halvesKey(payload.data(), payload.size() - 16, 256, 16, {}), plain);
  EXPECT_NE(halvesKey(nullptr, payload.size(), 256, 16, {}), plain);

  for (const std::size_t sampled : {std::size_t{0}, std::size_t{15}, std::size_t{4096}, std::size_t{3 * 4096 + 15}}) {
    payload[sampled] ^= 1;
    EXPECT_NE(key(256), plain) << sampled;
    payload[sampled] ^= 1;
  }
  for (const std::size_t between : {std::size_t{16}, std::size_t{4095}, std::size_t{3 * 4096 + 16}}) {
    payload[between] ^= 1;
    EXPECT_EQ(key(256), plain) << between;
    payload[between] ^= 1;
  }
}

}  // namespace
}  // namespace lum
